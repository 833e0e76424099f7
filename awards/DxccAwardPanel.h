#pragma once

#include "awards/AwardTablePanel.h"

class AwardsDXCCDataSource;

// The DXCC tab: the shared award table window with the report button, whose
// save panel asks for a tab-delimited file, or a CSV file when Alt was held.
class DxccAwardPanel : public AwardTablePanel
{
    Q_OBJECT
public:
    explicit DxccAwardPanel(AwardsDXCCDataSource &dataSource, QWidget *parent = nullptr);

    // The save panel and, on OK, the report; main thread.
    void dxccReport(bool csv);

private:
    AwardsDXCCDataSource &m_dataSource;
};
