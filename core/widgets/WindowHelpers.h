#pragma once

#include <QColor>
#include <QIcon>
#include <QPoint>
#include <QString>
#include <chrono>

class QComboBox;
class QLineEdit;
class QMessageBox;
class QTableView;
class QWidget;

// Small window functions shared by every window. Main thread only. The
// delayed ones hold their widgets weakly: a widget closed and deleted before
// the delay runs out is simply skipped.

// Presses the alert's last button after the delay, cut to whole seconds.
void dismissAfter(QMessageBox *alert, double seconds);

// Ends the alert shown as a sheet on the parent window after the delay,
// unless it was closed meanwhile.
void ageOffAlert(QWidget *parentWindow, QMessageBox *alert, double seconds = 15.0);

// Gives an empty search field the keyboard focus back 0.75 seconds later,
// if it is still empty then.
void restoreFocus(QLineEdit *searchField);

// Shows the field's whole text as its tool tip for a while (for texts that do
// not fit), then puts the old tool tip back.
void makeTempToolTip(QWidget *field, std::chrono::milliseconds showFor = std::chrono::seconds(30));

// Fades the field's text out, changes it and fades it in (one second each).
// The first form always animates; the second does nothing when the text is
// already shown. Both answer whether an animation started.
bool setAnimatedStringVal(QWidget *field, const QString &text);
bool setAnimatedStringValue(QWidget *field, const QString &text);

// "delete_light" for dark windows, "delete" for light ones.
QString deleteButtonImageNameForAppearance(bool dark);
QIcon deleteButtonImageForAppearance(bool dark);

// Every font family, each item drawn in its own font at 12 points.
void loadPopupWithFonts(QComboBox *popup);

// The top-left corner of the selected row's first cell in the window's
// coordinates; (0, 0) without a selection.
QPoint selectedRowOriginInFrameForTable(const QTableView *table);

// The same hue, saturation and alpha with the brightness moved by the step
// (a negative step darkens), kept within range.
QColor brighterColor(const QColor &color, double step);
