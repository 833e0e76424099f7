#pragma once

#include <QWidget>

class LookupController;
class QLabel;

// The entry panel's lookup pages, two buttons a row: one per callbook page of the
// active call, the web-map button and the cache hit-rate field the heart
// beat refreshes. The clicks go to the controller's LookupPages.
class LookupPageControls : public QWidget
{
    Q_OBJECT

public:
    explicit LookupPageControls(LookupController *controller, QWidget *parent = nullptr);

    QLabel *cacheHitRateTextField() const { return m_cacheRate; }

private:
    QLabel *m_cacheRate;
};
