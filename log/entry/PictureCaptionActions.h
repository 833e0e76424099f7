#pragma once

#include <QImage>
#include <QString>

class PictureCaptionHost;

// What a click on a station picture, its caption, the e-mail or web address,
// or the radio-connection help button does. A caption begins with the
// station's call, followed by a blank. Main thread.
class PictureCaptionActions
{
public:
    // A click that made the program active is younger than this (seconds):
    // it selects the spot but opens no window.
    static constexpr double activationGraceSeconds = 0.3;
    static constexpr auto radioConnectionHelpPath = "Vellumar%20Help/vlmrfc_radio_rotor.html#connection";

    explicit PictureCaptionActions(PictureCaptionHost &host);

    // A well pressed: with a picture and a caption the common action, else
    // only the beep.
    void imageButtonPressed(const QImage &picture, const QString &caption);
    void imageButtonAction(const QImage &picture, const QString &caption);
    // A caption clicked: its call looked up.
    void clickedImageTextAction(const QString &caption);
    bool keyWindow() const;
    // The e-mail address (as "mailto:") and the web address: only http,
    // https and mailto addresses are opened; anything else is refused with
    // a message (callbooks fill these fields).
    void lookupEmail(const QString &email);
    void lookupUrl(const QString &url);
    void gotoRadioConnectionHelp();

    // The caption's call: the text before its first blank, cleaned; empty
    // when the caption has no blank.
    static QString captionCall(const QString &caption);

private:
    void openAddress(const QString &address, const QString &what);

    PictureCaptionHost &m_host;
};
