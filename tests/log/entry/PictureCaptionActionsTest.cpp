/*
 * Drives PictureCaptionActions against a host that carries nothing out and instead writes one
 * tagged string per request into a list, so an expectation checks which requests were made and in
 * what order. The steps of a test share that list, and it is cleared before a new group of
 * requests is compared, because older entries would otherwise spoil the match. The seconds the
 * host reports as active time steer whether a press on the picture may open a window. The later
 * tests follow a caption's call into the lookup and an address into either the desktop or a
 * refusal message.
 */
#include "log/entry/PictureCaptionActions.h"
#include "log/entry/PictureCaptionHost.h"

#include <QImage>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

class RecordingCaptionHost : public PictureCaptionHost
{
public:
    void beep() override { calls.append(QStringLiteral("beep")); }
    void selectSpotByCall(const QString &call) override { calls.append(QStringLiteral("select:") + call); }
    double applicationHasBeenActive() const override { return activeSeconds; }
    // The image itself is dropped; the title is what a test can compare. Returning true reports
    // the window as opened.
    bool openPictureWindow(const QImage &, const QString &title) override
    {
        calls.append(QStringLiteral("window:") + title);
        return true;
    }
    void lookupThisCall(const QString &call) override { calls.append(QStringLiteral("lookup:") + call); }
    void openUrlWithString(const QString &address) override { calls.append(QStringLiteral("open:") + address); }
    void tellUser(const QString &message) override { calls.append(QStringLiteral("told:") + message); }
    // Being const, this cannot append to the list. Its result becomes visible when it comes back
    // through openUrlWithString.
    QString makerSiteUrl(const QString &relativePath) const override
    {
        return QStringLiteral("https://maker.example/") + relativePath;
    }

    // Well above the 0.3 s limit, so a press may open the window unless a test lowers the value.
    double activeSeconds = 5.0;
    QStringList calls;
};

QImage picture()
{
    // The constructor leaves the pixels uninitialised, so they are filled. What matters to the
    // tests is that this image is not null, unlike a plain QImage().
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}

} // namespace

TEST(PictureCaptionActions, WellPressSelectsTheSpotAndOpensThePicture)
{
    RecordingCaptionHost host;
    PictureCaptionActions actions(host);

    // A picture with an empty caption, or no picture: only the beep.
    actions.imageButtonPressed(picture(), QString());
    actions.imageButtonPressed(QImage(), QStringLiteral("K1ABC United States"));
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("beep"), QStringLiteral("beep")}));

    // The caption's call is cleaned (a leading bracket, a trailing comma).
    host.calls.clear();
    // The text before the first blank is "(k1abc,"; without bracket and comma, and in capitals, it
    // becomes K1ABC. The window title keeps the caption unchanged, and the spot is selected before
    // the window opens.
    actions.imageButtonPressed(picture(), QStringLiteral("(k1abc, United States"));
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("select:K1ABC"),
                                       QStringLiteral("window:(k1abc, United States")}));

    // A caption without a blank opens the window but selects no spot.
    host.calls.clear();
    actions.imageButtonPressed(picture(), QStringLiteral("K1ABC"));
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("window:K1ABC")});

    // The click that activated the program (under 0.3 s) only selects.
    host.calls.clear();
    host.activeSeconds = 0.29;
    actions.imageButtonPressed(picture(), QStringLiteral("K1ABC Japan"));
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("select:K1ABC")});
    host.activeSeconds = 0.0;
    EXPECT_FALSE(actions.keyWindow());
    // The limit is inclusive: 0.29 still counts as the activating click, 0.3 no longer does.
    host.activeSeconds = 0.3;
    EXPECT_TRUE(actions.keyWindow());
}

TEST(PictureCaptionActions, CaptionClickLooksUpItsCall)
{
    RecordingCaptionHost host;
    PictureCaptionActions actions(host);
    // Unlike a press on the picture, an empty caption does not even beep here, and a caption
    // without a blank yields no call to look up.
    actions.clickedImageTextAction(QString());
    actions.clickedImageTextAction(QStringLiteral("K1ABC"));
    EXPECT_TRUE(host.calls.isEmpty());
    actions.clickedImageTextAction(QStringLiteral("[dl1abc Germany"));
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("lookup:DL1ABC")});
}

// Callbooks fill the e-mail and web fields: only http, https and mailto
// addresses reach the desktop; anything else is refused with a message.
TEST(PictureCaptionActions, OnlyWebAndMailAddressesAreOpened)
{
    RecordingCaptionHost host;
    PictureCaptionActions actions(host);
    actions.lookupEmail(QString());
    actions.lookupUrl(QString());
    EXPECT_TRUE(host.calls.isEmpty());

    actions.lookupEmail(QStringLiteral("k1abc@example.org"));
    actions.lookupUrl(QStringLiteral("https://www.k1abc.example/"));
    // The scheme is recognised in capitals too, and the address is passed on with its spelling
    // untouched.
    actions.lookupUrl(QStringLiteral("HTTP://k1abc.example/qsl"));
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("open:mailto:k1abc@example.org"),
                                       QStringLiteral("open:https://www.k1abc.example/"),
                                       QStringLiteral("open:HTTP://k1abc.example/qsl")}));

    // The last entry has no scheme at all; it is refused rather than completed with one.
    for (const QString &refused : {QStringLiteral("file:///usr/bin/xterm"), QStringLiteral("javascript:alert(1)"),
                                   QStringLiteral("smb://host/share"), QStringLiteral("www.k1abc.example")}) {
        host.calls.clear();
        actions.lookupUrl(refused);
        // This has to be an ASSERT, since first() must not be called on an empty list.
        ASSERT_EQ(host.calls.size(), 1) << refused.toStdString();
        EXPECT_TRUE(host.calls.first().startsWith(QStringLiteral("told:The web address \"") + refused))
            << host.calls.first().toStdString();
    }

    host.calls.clear();
    actions.gotoRadioConnectionHelp();
    EXPECT_EQ(host.calls, QStringList{QStringLiteral(
                              "open:https://maker.example/Vellumar%20Help/vlmrfc_radio_rotor.html#connection")});
}
