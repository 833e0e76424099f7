/*
 * Turns clicks on pictures, captions and address fields into calls on the host. Picture and
 * caption clicks get the station's call from the caption through captionCall; address clicks all
 * pass through openAddress, which alone hands an address to the desktop. The only member is the
 * host reference, so the host must outlive this object.
 */
#include "log/entry/PictureCaptionActions.h"

#include "core/SecretRedaction.h"
#include "core/CallSign.h"
#include "core/OpenableAddress.h"
#include "log/entry/PictureCaptionHost.h"
#include "platform/DebugLog.h"

PictureCaptionActions::PictureCaptionActions(PictureCaptionHost &host)
    : m_host(host)
{
}

QString PictureCaptionActions::captionCall(const QString &caption)
{
    // "K1ABC John" gives "K1ABC" before the clean-up. A caption that starts with a blank gives an
    // empty text to clean.
    const qsizetype blank = caption.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return QString();
    return CallSign::cleanUpCall(caption.left(blank));
}

bool PictureCaptionActions::keyWindow() const
{
    // The limit itself counts as past the grace time. The host's 0.0 for no activation moment
    // gives false, so no window opens then.
    return m_host.applicationHasBeenActive() >= activationGraceSeconds;
}

void PictureCaptionActions::imageButtonPressed(const QImage &picture, const QString &caption)
{
    if (picture.isNull() || caption.isEmpty()) {
        m_host.beep();
        return;
    }
    imageButtonAction(picture, caption);
}

void PictureCaptionActions::imageButtonAction(const QImage &picture, const QString &caption)
{
    // A caption without a blank selects no spot, but its picture can still be opened below.
    if (caption.contains(QLatin1Char(' ')))
        m_host.selectSpotByCall(captionCall(caption));
    // The click that brought the program forward only selects.
    if (keyWindow() && !m_host.openPictureWindow(picture, caption))
        debugLog(QStringLiteral("imageButtonAction:no picture window for [%1]").arg(caption));
}

void PictureCaptionActions::clickedImageTextAction(const QString &caption)
{
    if (caption.isEmpty() || !caption.contains(QLatin1Char(' ')))
        return;
    const QString call = captionCall(caption);
    // Tested again because the clean-up may leave nothing, even when the caption has a blank.
    if (!call.isEmpty())
        m_host.lookupThisCall(call);
}

void PictureCaptionActions::lookupEmail(const QString &email)
{
    // The scheme is put in front before the check, since openAddress judges the complete address.
    if (!email.isEmpty())
        openAddress(QStringLiteral("mailto:") + email, QStringLiteral("e-mail address"));
}

void PictureCaptionActions::lookupUrl(const QString &url)
{
    if (!url.isEmpty())
        openAddress(url, QStringLiteral("web address"));
}

void PictureCaptionActions::gotoRadioConnectionHelp()
{
    openAddress(m_host.makerSiteUrl(QLatin1String(radioConnectionHelpPath)), QStringLiteral("help page"));
}

void PictureCaptionActions::openAddress(const QString &address, const QString &what)
{
    if (!openableAddress(address)) {
        // The log line gets the address with its secrets removed.
        debugLog(QStringLiteral("openUrlWithString:refused:[%1]").arg(SecretRedaction::withoutSecrets(address)));
        m_host.tellUser(QStringLiteral("The %1 \"%2\" is not opened: only http, https and mailto addresses are.")
                            .arg(what, address));
        return;
    }
    m_host.openUrlWithString(address);
}
