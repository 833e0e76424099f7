#pragma once

#include <QtGlobal>
#include <memory>
#include <vector>

class QSL_WindowController;

// The delegate's picWindows: the open picture windows, each kept alive from
// the moment it is added until the operator closes it. Main thread.
class PictureWindows
{
public:
    PictureWindows();
    ~PictureWindows();
    PictureWindows(const PictureWindows &) = delete;
    PictureWindows &operator=(const PictureWindows &) = delete;

    void add(std::unique_ptr<QSL_WindowController> controller);
    qsizetype count() const { return qsizetype(m_windows.size()); }
    QSL_WindowController *at(qsizetype index) const { return m_windows.at(size_t(index)).get(); }

private:
    void release(QSL_WindowController *controller);

    std::vector<std::unique_ptr<QSL_WindowController>> m_windows;
};
