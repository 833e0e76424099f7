#pragma once

#include "log/entry/CallStackHost.h"

#include "log/entry/CallStackControls.h"

#include <QPointer>
#include <functional>
#include <memory>

class AppController;
class CallStack;
class LookupController;

// The delegate's side of the call stack: owns the stack and its pop-up and
// add button (beside the entry panel's command buttons), and answers the
// stack from the entry panel, the radio, the band plan and the sounds. The
// stack editor is the rig subsystem's StackSortController, installed as the
// editor maker at construction; another maker may replace it.
class AppCallStack : public CallStackHost
{
public:
    using EditorMaker = std::function<std::unique_ptr<StackSortControl>()>;

    explicit AppCallStack(AppController &app);
    ~AppCallStack() override;

    CallStack &stack() const { return *m_stack; }
    CallStackControls *controls() const { return m_controls; }
    void setStackEditorMaker(EditorMaker maker) { m_editorMaker = std::move(maker); }

    // CallStackHost
    QString callFieldText() const override;
    QString megahertzFieldText() const override;
    double megahertzValue(const QString &text) const override;
    bool portIsOpen() const override;
    QString currentSplitKhz() const override;
    double getSplitKhz() const override;
    void queueTuneWithFrequency(double megahertz) override;
    void queueSplitkHz(double kilohertz) override;
    void setMegahertzField(double megahertz) override;
    void setModeField(const QString &mode) override;
    void setBandField(const QString &band) override;
    QString frequencyToMode(double megahertz) const override;
    QString frequencyToBand(double megahertz) const override;
    void lookupThisCall(const QString &call) override;
    void showStatus(const QString &text) override;
    bool soundsOn() const override;
    void playStackSound() override;
    bool darkWindows() const override;
    std::unique_ptr<StackSortControl> makeStackEditor() override;

private:
    LookupController *panel() const;
    // The rig subsystem's editor over this stack, the radio and the lookup.
    std::unique_ptr<StackSortControl> makeStackSortController();

    AppController &m_app;
    std::unique_ptr<CallStack> m_stack;
    QPointer<CallStackControls> m_controls; // in the entry panel's view, which may go first
    EditorMaker m_editorMaker;
};
