#pragma once

#include <atomic>
#include <memory>

class QAction;
class RadioSetTableWindow;
class VisualScanJob;
class VisualScanPort;

// What the rig controller keeps for the visual band scan and the radio-set
// table window.
struct VisualScanAndSetTableState
{
    std::atomic<bool> mCanDoVisualScan{false};
    std::atomic<bool> scaleVisualScan{false};
    std::atomic<VisualScanPort *> visualScanPort{nullptr};
    std::shared_ptr<QAction> radioTableMenuItem;
    std::shared_ptr<RadioSetTableWindow> radioSetTable;
    // Declared last, so it goes first: a running sweep ends before the
    // table and the port it uses.
    std::shared_ptr<VisualScanJob> visualScan;
};
