#pragma once

#include "log/entry/PictureCaptionActions.h"
#include "log/entry/PictureCaptionHost.h"

#include <QObject>

class AppController;
class EntryPanelView;
class StationPictureWells;
class StationPictures;

// The delegate's side of the entry panel's picture wells, captions and
// address fields: presses and clicks go to PictureCaptionActions, which asks
// back here for the spot table, the look-up, the picture window and the
// desktop. The e-mail and web fields open on Return or a double click.
class AppPictureCaptions : public QObject, public PictureCaptionHost
{
public:
    explicit AppPictureCaptions(AppController &app);

    PictureCaptionActions &actions() { return m_actions; }
    // Follows the wells' presses and caption clicks.
    void watchWells(StationPictureWells &wells, const StationPictures &pictures);
    // Follows the view's e-mail and web-address fields.
    void watchAddressFields(EntryPanelView &view);

    void beep() override;
    void selectSpotByCall(const QString &call) override;
    double applicationHasBeenActive() const override;
    bool openPictureWindow(const QImage &picture, const QString &title) override;
    void lookupThisCall(const QString &call) override;
    void openUrlWithString(const QString &address) override;
    void tellUser(const QString &message) override;
    QString makerSiteUrl(const QString &relativePath) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openAddressField(QObject *field);

    AppController &m_app;
    PictureCaptionActions m_actions;
    QObject *m_emailField = nullptr;
    QObject *m_urlField = nullptr;
};
