#pragma once

#include "awards/qsl/QSLCardDesign.h"
#include "awards/qsl/QSLCardHost.h"
#include "awards/qsl/QSLCardSettings.h"
#include "log/exchange/QslCardControl.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QSLPanel;

// The QSL page: the card's settings and preview, and the card as a 300-dpi
// PNG, a PNG of the preview and an e-mail, for the contact the entry panel
// shows or for each contact selected in the log; marking the selection sent.
// The page is shared with the labels, whose reload it passes on.
class QSLController : public QObject, public QslCardControl
{
    Q_OBJECT

public:
    explicit QSLController(QSLCardHost &host, QObject *parent = nullptr);
    ~QSLController() override;

    QSLCardSettings &settings() { return m_settings; }
    // The labels' reload, which shares this page's place in the delegate.
    void setLabelsReload(std::function<void()> reload) { m_reloadLabels = std::move(reload); }
    // The page that shows the card; made once, owned by the caller's widget tree.
    QSLPanel *createPanel(QWidget *parent);
    QSLPanel *panel() const;

    // QslCardControl
    void drawQSL() override;
    void shutDown() override;
    QWidget *qslImageView() const override;
    void showSelectedCount() override;
    void reloadLabelsData() override;

    void loadPrefs();
    void savePrefs();
    void loadPageDimensions();
    void unitsChanged();
    QString displayAlpha() const;

    // The settings' actions of the page.
    void setSwitch(Setting<bool> &setting, bool on);
    void setImageAlpha(double transparency);
    void colorWellClicked(const QColor &color);
    void dimensionsChanged(const QString &width, const QString &height);
    void newImage(const QString &path);
    void defaultImage();
    void remarksTextFieldChanged(const QString &text);
    void emailNoteTextFieldChanged(const QString &text);
    void setFontFamily(const QString &family);
    void setPreviewSize(const QSize &points, double devicePixelRatio);

    QString qslPicPath() const { return m_qslPicPath; }
    QColor boxColor() const { return m_boxColor; }
    QString pageWidth() const { return m_pageWidth; }
    QString pageHeight() const { return m_pageHeight; }
    bool metric() const { return m_metric; }
    QSLContactFields contact() const { return m_contact; }
    QSLStationFields station() const { return m_station; }
    QImage previewImage() const { return m_preview; }

    // The card as it would be drawn now, at this many pixels.
    QImage scaledQSLImage(const QSize &pixels) const;
    // The card's pixels at 300 per inch (118 per centimetre when metric).
    QSize printPixelSize() const;

    // Output.
    void printQSL300dpi();
    QString printSingleQSL();
    void printBulkQSLs();
    QString printQSL();
    void emailQSL(Qt::KeyboardModifiers modifiers);
    void emailSingleQSL(const QSORecord &qso);
    void emailBulkQSLs();
    void markSent();
    QString uniquePicturePathForPrefix(const QString &prefix, const QString &call) const;

signals:
    void statusChanged(const QString &text);
    void previewChanged(const QImage &image);
    void markSentEnabled(bool enabled);
    void includeGridEnabled(bool enabled);
    // The settings were read again: the page shows them anew.
    void prefsLoaded();

private:
    QSLCardDesign design() const;
    void refreshFields();
    QImage background();
    void showStatus(const QString &text);
    bool checkSelection();

    QSLCardHost &m_host;
    QSLCardSettings m_settings;
    QPointer<QSLPanel> m_panel;
    std::function<void()> m_reloadLabels;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    QString m_qslPicPath;
    QColor m_boxColor = Qt::white;
    QString m_pageWidth;
    QString m_pageHeight;
    bool m_metric = false;
    bool m_includeQSOsWithoutEmail = true;
    QSLContactFields m_contact;
    QSLStationFields m_station;
    QSize m_previewPoints{528, 336};
    double m_previewRatio = 1.0;
    QImage m_preview;
};
