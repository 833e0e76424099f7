#pragma once

#include <QObject>
#include <QString>
#include <optional>

class LookupController;
class SpotPostingHost;

// Posting a spot to the DX cluster from the entry panel: composeSpot prepares
// the cluster's "dx" command for the station in the panel, or for the contact
// selected in the log, in the spot window (SpotWindow), where the operator
// may still edit the comment and the line; the send button hands the line to
// the cluster. The call and frequencies are kept between compositions, so an
// edited comment is recombined with them after every keystroke. Main thread.
class SpotComposer : public QObject
{
    Q_OBJECT

public:
    // The sender's tag that spots the contact selected in the log.
    static constexpr int selectedQSOTag = 1;
    // The comment field holds at most this many characters.
    static constexpr int maxCommentLength = 27;

    SpotComposer(LookupController &panel, SpotPostingHost &host, QObject *parent = nullptr);

    // With a sender (its tag): a fresh spot of the selected contact (tag 1)
    // or of the panel's station, and the window comes up; without one, the
    // line is recomposed from the kept call, frequency and the comment. Not
    // logged in to a cluster, no selected contact or no call: a beep and an
    // alert, nothing composed.
    void composeSpot(std::optional<int> senderTag);
    // The operator finished the comment.
    void spotComentTextEntered();
    // The comment as typed: cut to its first 27 characters with a beep from
    // the 27th on, control characters made blanks (with a beep); the line
    // follows. Answers the text the field is to show.
    QString spotCommentTextDidChange(const QString &text);
    // The operator edited the line itself.
    void spotLineEdited(const QString &text) { m_spotLine = text; }
    // Sends the line (control characters taken out, so it stays one cluster
    // command) and closes the window; an empty line sends nothing.
    void spotSendButtonPressed();
    void spotCancelButtonPressed();

    // The line with every control character (CR, LF, TAB, ESC …) made a
    // blank and the blanks at its ends removed.
    static QString singleCommandLine(const QString &line);

    const QString &spottedCall() const { return m_spottedCall; }
    double spot_rx_kHz() const { return m_rxKilohertz; }
    double spot_tx_kHz() const { return m_txKilohertz; }
    const QString &comment() const { return m_comment; }
    const QString &spotLine() const { return m_spotLine; }

signals:
    // The window is to show these texts.
    void commentChanged(const QString &comment);
    void spotLineChanged(const QString &line);
    // The window comes to the front as the key window, its send button focused.
    void spotWindowRequested();
    void spotWindowClosed();

private:
    bool takeSelectedQSO();
    bool takePanelStation();
    void refuse(const QString &message, const QString &informativeText);
    void setComment(const QString &comment);

    LookupController &m_panel;
    SpotPostingHost &m_host;
    QString m_spottedCall;
    double m_rxKilohertz = 0.0;
    double m_txKilohertz = 0.0;
    QString m_comment;
    QString m_spotLine;
};
