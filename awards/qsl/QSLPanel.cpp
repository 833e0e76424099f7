/*
 * Builds the QSL page and ties it to the controller, which holds the settings and does the work.
 * User input goes to controller methods; results come back as signals that set the preview, the
 * status line and the state of some widgets. The constructor must build the boxes before it
 * connects those signals, since it points them at widgets made there. showPrefs and showContact
 * copy controller state into the widgets by position, so their arrays must keep the order in which
 * the boxes created the fields.
 */
#include "awards/qsl/QSLPanel.h"

#include "awards/qsl/QSLController.h"
#include "core/widgets/ColorWell.h"
#include "core/widgets/WindowHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// The slider works in whole steps and the setting in fractions: step 35 is stored as 0.35, and
// showPrefs multiplies by the same 100 to get back.
constexpr int transparencySteps = 100;

QLineEdit *qslReadOnlyField(const QString &name, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setReadOnly(true);
    return field;
}

} // namespace

QSLPanel::QSLPanel(QSLController &controller, QWidget *parent) : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("qslPanel"));
    // The page scrolls rather than making the main window taller than a
    // small screen.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *row = new QHBoxLayout(content);
    auto *left = new QVBoxLayout;
    // The preview and the boxes start as children of the panel. Adding their column to the layout
    // of content moves them under content, the widget that scrolls.
    buildPreview(left);
    left->addWidget(buildContactBox());
    left->addStretch();
    row->addLayout(left);
    auto *right = new QVBoxLayout;
    right->addWidget(buildCardBox());
    right->addWidget(buildOutputBox());
    right->addStretch();
    row->addLayout(right, 1);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    // A new preview may belong to another contact, so the contact and station fields are filled
    // again with each one.
    connect(&m_controller, &QSLController::previewChanged, this, [this](const QImage &image) {
        m_imageView->setPixmap(QPixmap::fromImage(image));
        showContact();
    });
    connect(&m_controller, &QSLController::statusChanged, m_status, &QLabel::setText);
    connect(&m_controller, &QSLController::markSentEnabled, m_markSent, &QPushButton::setEnabled);
    connect(&m_controller, &QSLController::includeGridEnabled, m_includeGrid, &QCheckBox::setEnabled);
    connect(&m_controller, &QSLController::prefsLoaded, this, &QSLPanel::showPrefs);
    // The label already has its fixed size here, so the controller is told 528 by 336 points,
    // along with the screen's pixel ratio.
    m_controller.setPreviewSize(m_imageView->size(), devicePixelRatioF());
    showPrefs();
}

QWidget *QSLPanel::imageView() const { return m_imageView; }

void QSLPanel::buildPreview(QVBoxLayout *column)
{
    m_imageView = new QLabel(this);
    m_imageView->setObjectName(QStringLiteral("qslImageView"));
    m_imageView->setFixedSize(528, 336);
    m_imageView->setFrameShape(QFrame::StyledPanel);
    column->addWidget(m_imageView);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("qslStatus"));
    column->addWidget(m_status);
}

QWidget *QSLPanel::buildContactBox()
{
    auto *box = new QGroupBox(QStringLiteral("Contact and station"), this);
    auto *form = new QFormLayout(box);
    // showContact fills these six by position, and likewise the four station fields below. A title
    // added or moved here needs the same change in its array there, or texts land in the wrong
    // field or are read past the array's end.
    const QStringList contact{QStringLiteral("Call"), QStringLiteral("Time on"), QStringLiteral("MHz"),
                              QStringLiteral("RST"), QStringLiteral("Mode"), QStringLiteral("E-mail")};
    for (const QString &title : contact) {
        // remove() changes the string it is called on, hence the copy of the const title; "Time
        // on" gives the object name qslContactTimeon.
        m_contactFields << qslReadOnlyField(QStringLiteral("qslContact") + QString(title).remove(QLatin1Char(' ')), box);
        form->addRow(title, m_contactFields.last());
    }
    const QStringList station{QStringLiteral("Street"), QStringLiteral("State"), QStringLiteral("Country"),
                              QStringLiteral("ZIP")};
    for (const QString &title : station) {
        m_stationFields << qslReadOnlyField(QStringLiteral("qslStation") + title, box);
        form->addRow(title, m_stationFields.last());
    }
    return box;
}

QWidget *QSLPanel::buildCardBox()
{
    auto *box = new QGroupBox(QStringLiteral("Card"), this);
    auto *grid = new QGridLayout(box);
    QSLCardSettings &settings = m_controller.settings();
    // showPrefs walks a list of the same settings in the same order, and m_includeGrid is taken
    // from position 1, so a switch added or moved here has to be followed in both places.
    const std::pair<const char *, Setting<bool> *> switches[] = {
        {"Include Call", &settings.includeCall},       {"Include Grid", &settings.includeGrid},
        {"Include Image", &settings.includeImage},     {"Call at Bottom", &settings.callAtBottom},
        {"Dark Text", &settings.darkText},             {"Dark Call", &settings.darkCall},
        {"Use QSOs selected in Log", &settings.useSelected}};
    int index = 0;
    for (const auto &[title, setting] : switches) {
        auto *check = new QCheckBox(QString::fromLatin1(title), box);
        check->setObjectName(setting->key());
        // The capture makes its own copy by name, as C++17 does not let a lambda capture a
        // structured binding directly. What is copied is a pointer to the controller's setting, so
        // it stays usable after the loop.
        connect(check, &QCheckBox::toggled, this, [this, setting = setting](bool on) { m_controller.setSwitch(*setting, on); });
        grid->addWidget(check, index / 2, index % 2);
        m_switches << check;
        ++index;
    }
    m_includeGrid = m_switches.at(1);
    // First free row under the two columns of switches, rounded up for an odd count: seven
    // switches fill rows 0 to 3, so this is 4.
    int row = (index + 1) / 2;

    m_alphaLabel = new QLabel(box);
    m_alpha = new QSlider(Qt::Horizontal, box);
    m_alpha->setObjectName(QStringLiteral("qsl_image_alpha"));
    m_alpha->setRange(0, transparencySteps);
    connect(m_alpha, &QSlider::valueChanged, this, [this](int value) {
        // Stored before the label is refreshed, because displayAlpha takes its text from the
        // controller.
        m_controller.setImageAlpha(double(value) / transparencySteps);
        m_alphaLabel->setText(m_controller.displayAlpha());
    });
    grid->addWidget(m_alphaLabel, row, 0);
    // A label and its widget share a row; the increment on the second of the two moves on to the
    // next, here and below.
    grid->addWidget(m_alpha, row++, 1);

    m_boxColor = new ColorWell(box);
    m_boxColor->setObjectName(QStringLiteral("qsl_color_well_color"));
    connect(m_boxColor, &ColorWell::colorPicked, &m_controller, &QSLController::colorWellClicked);
    grid->addWidget(new QLabel(QStringLiteral("Box colour"), box), row, 0);
    grid->addWidget(m_boxColor, row++, 1);

    m_fonts = new QComboBox(box);
    m_fonts->setObjectName(QStringLiteral("qsl_popup_font_name"));
    loadPopupWithFonts(m_fonts);
    // textActivated comes from a choice by the user and not from setCurrentText, so showPrefs can
    // select a font without storing it again.
    connect(m_fonts, &QComboBox::textActivated, &m_controller, &QSLController::setFontFamily);
    grid->addWidget(new QLabel(QStringLiteral("Font"), box), row, 0);
    grid->addWidget(m_fonts, row++, 1);

    m_remarks = new QLineEdit(box);
    m_remarks->setObjectName(QStringLiteral("qsl_remarks_string"));
    // The card follows every keystroke of the remarks.
    connect(m_remarks, &QLineEdit::textEdited, &m_controller, &QSLController::remarksTextFieldChanged);
    grid->addWidget(new QLabel(QStringLiteral("Remarks"), box), row, 0);
    grid->addWidget(m_remarks, row++, 1);

    m_emailNote = new QLineEdit(box);
    m_emailNote->setObjectName(QStringLiteral("email_note_string"));
    // textEdited, unlike textChanged, is not sent for setText, so filling the field from showPrefs
    // does not come back as an edit; the same goes for the remarks.
    connect(m_emailNote, &QLineEdit::textEdited, &m_controller, &QSLController::emailNoteTextFieldChanged);
    grid->addWidget(new QLabel(QStringLiteral("E-mail note"), box), row, 0);
    grid->addWidget(m_emailNote, row++, 1);

    auto *size = new QHBoxLayout;
    m_pageWidth = new QLineEdit(box);
    m_pageWidth->setObjectName(QStringLiteral("qslPageWidth"));
    m_pageHeight = new QLineEdit(box);
    m_pageHeight->setObjectName(QStringLiteral("qslPageHeight"));
    m_widthUnit = new QLabel(box);
    m_heightUnit = new QLabel(box);
    for (QWidget *widget : {static_cast<QWidget *>(m_pageWidth), static_cast<QWidget *>(m_widthUnit),
                            static_cast<QWidget *>(new QLabel(QStringLiteral("by"), box)),
                            static_cast<QWidget *>(m_pageHeight), static_cast<QWidget *>(m_heightUnit)})
        size->addWidget(widget);
    // Finishing either field sends both texts, so the controller gets width and height as a pair.
    auto storeSize = [this] { m_controller.dimensionsChanged(m_pageWidth->text(), m_pageHeight->text()); };
    connect(m_pageWidth, &QLineEdit::editingFinished, this, storeSize);
    connect(m_pageHeight, &QLineEdit::editingFinished, this, storeSize);
    grid->addWidget(new QLabel(QStringLiteral("Card size"), box), row, 0);
    grid->addLayout(size, row++, 1);

    m_picturePath = qslReadOnlyField(QStringLiteral("qsl_image_path"), box);
    auto *pictureRow = new QHBoxLayout;
    auto *newImage = new QPushButton(QStringLiteral("QSL Image..."), box);
    newImage->setObjectName(QStringLiteral("newImage"));
    auto *defaultImage = new QPushButton(QStringLiteral("Default Image"), box);
    defaultImage->setObjectName(QStringLiteral("defaultImage"));
    connect(newImage, &QPushButton::clicked, this, &QSLPanel::chooseImage);
    connect(defaultImage, &QPushButton::clicked, &m_controller, &QSLController::defaultImage);
    pictureRow->addWidget(m_picturePath, 1);
    pictureRow->addWidget(newImage);
    pictureRow->addWidget(defaultImage);
    grid->addWidget(new QLabel(QStringLiteral("Picture"), box), row, 0);
    grid->addLayout(pictureRow, row++, 1);
    return box;
}

QWidget *QSLPanel::buildOutputBox()
{
    auto *box = new QGroupBox(QStringLiteral("Output"), this);
    auto *row = new QHBoxLayout(box);
    auto *print300 = new QPushButton(QStringLiteral("Print 300 dpi"), box);
    print300->setObjectName(QStringLiteral("printQSL300dpi"));
    auto *printPreview = new QPushButton(QStringLiteral("Print Preview"), box);
    printPreview->setObjectName(QStringLiteral("printQSL"));
    auto *email = new QPushButton(QStringLiteral("E-mail"), box);
    email->setObjectName(QStringLiteral("emailQSL"));
    email->setToolTip(QStringLiteral("Option key to skip QSOs without email address"));
    // Kept as a member because markSentEnabled switches it on and off; the other buttons are
    // needed just while this box is built.
    m_markSent = new QPushButton(QStringLiteral("Mark Sent"), box);
    m_markSent->setObjectName(QStringLiteral("markSent"));
    connect(print300, &QPushButton::clicked, &m_controller, &QSLController::printQSL300dpi);
    connect(printPreview, &QPushButton::clicked, &m_controller, [this] { m_controller.printQSL(); });
    // Alt at the click leaves out the contacts without an address.
    connect(email, &QPushButton::clicked, &m_controller,
            [this] { m_controller.emailQSL(QApplication::keyboardModifiers()); });
    connect(m_markSent, &QPushButton::clicked, &m_controller, &QSLController::markSent);
    for (QPushButton *button : {print300, printPreview, email, m_markSent})
        row->addWidget(button);
    return box;
}

void QSLPanel::chooseImage()
{
    QFileDialog dialog(window(), QStringLiteral("Select QSL Image File:"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("QSL Image"));
    // A cancelled dialog leaves the current picture as it is.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        m_controller.newImage(dialog.selectedFiles().constFirst());
}

void QSLPanel::showPrefs()
{
    QSLCardSettings &settings = m_controller.settings();
    const Setting<bool> *keys[] = {&settings.includeCall, &settings.includeGrid, &settings.includeImage,
                                   &settings.callAtBottom, &settings.darkText,  &settings.darkCall,
                                   &settings.useSelected};
    for (int i = 0; i < m_switches.size(); ++i) {
        // setChecked would send toggled and store the value just read, so the signals of each
        // switch are held until the end of its pass.
        const QSignalBlocker blocker(m_switches[i]);
        m_switches[i]->setChecked(keys[i]->value());
    }
    {
        const QSignalBlocker blocker(m_alpha);
        // Rounded, not truncated: 0.29 * 100 comes out just under 29 as a double and would
        // otherwise put the slider at 28.
        m_alpha->setValue(qRound(settings.imageAlpha.value() * transparencySteps));
    }
    // The slider's handler was blocked above, so the label has to be set here.
    m_alphaLabel->setText(m_controller.displayAlpha());
    m_boxColor->setColor(m_controller.boxColor());
    const QString family = settings.fontName.value();
    // A stored font missing from the list is added, because setCurrentText on a non-editable box
    // ignores text it does not hold.
    if (m_fonts->findText(family) < 0)
        m_fonts->addItem(family);
    m_fonts->setCurrentText(family);
    // A field with the focus is left alone, as setText would replace what is being typed and move
    // the cursor.
    if (!m_remarks->hasFocus())
        m_remarks->setText(settings.remarks.value());
    if (!m_emailNote->hasFocus())
        m_emailNote->setText(settings.emailNote.value());
    m_pageWidth->setText(m_controller.pageWidth());
    m_pageHeight->setText(m_controller.pageHeight());
    const QString unit = m_controller.metric() ? QStringLiteral("cm") : QStringLiteral("inches");
    m_widthUnit->setText(unit);
    m_heightUnit->setText(unit);
    m_picturePath->setText(m_controller.qslPicPath());
}

void QSLPanel::showContact()
{
    const QSLContactFields contact = m_controller.contact();
    const QString contactTexts[] = {contact.call, contact.timeOn, contact.megahertz,
                                    contact.rst,  contact.mode,   contact.email};
    for (int i = 0; i < m_contactFields.size(); ++i)
        m_contactFields[i]->setText(contactTexts[i]);
    const QSLStationFields station = m_controller.station();
    const QString stationTexts[] = {station.street, station.state, station.country, station.zip};
    for (int i = 0; i < m_stationFields.size(); ++i)
        m_stationFields[i]->setText(stationTexts[i]);
}
