/*
 * Shows the station profiles in a table and lets the user add, delete, edit, sort and apply them.
 * Edits and header clicks pass through the table model, while the buttons call StationProfiles
 * directly with row numbers. Those numbers fit both sides because sorting reorders the profiles
 * themselves. Each change of selection and each model reset decides anew which buttons are
 * enabled.
 */
#include "station/LocationsWindow.h"

#include "station/LocationsTableModel.h"
#include "station/StationProfiles.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Upload keys are typed unseen, as they are shown.
class MaskedEditDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The base class picks the editor and only its echo mode is changed here. The editor is filled
    // from the edit role, so it holds the real key while showing placeholder characters. An editor
    // that is not a line edit is returned unchanged.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->setEchoMode(QLineEdit::Password);
        return editor;
    }
};

} // namespace

// The model, table and buttons get this window as their parent and are deleted with it. The
// profiles are only referenced and have to outlive the window's use of them.
LocationsWindow::LocationsWindow(StationProfiles &profiles, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_profiles(profiles)
    , m_model(new LocationsTableModel(profiles, this))
    , m_table(new QTableView(this))
    , m_add(new QPushButton(QStringLiteral("Add"), this))
    , m_delete(new QPushButton(QStringLiteral("Delete"), this))
    , m_apply(new QPushButton(QStringLiteral("Apply"), this))
{
    setObjectName(QStringLiteral("locationsWindow"));
    setWindowTitle(QStringLiteral("Station Locations"));
    m_table->setObjectName(QStringLiteral("locationsTableView"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A single click only selects, so rows can be picked for the buttons without opening an
    // editor.
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    const QStringList &identifiers = StationProfiles::columnIdentifiers();
    for (int column = 0; column < identifiers.size(); ++column) {
        if (StationProfiles::isSecretColumn(identifiers.at(column)))
            m_table->setItemDelegateForColumn(column, new MaskedEditDelegate(m_table));
    }
    // A header click sorts; the table is not sorted when it opens.
    QHeaderView *header = m_table->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // The indicator is cleared before the connection is made, so this call sorts nothing and the
    // profiles keep their stored order. setSortingEnabled is no substitute, as it sorts at once.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    connect(header, &QHeaderView::sortIndicatorChanged, m_model,
            [this](int column, Qt::SortOrder order) { m_model->sort(column, order); });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_delete);
    buttons->addStretch();
    buttons->addWidget(m_apply);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addLayout(buttons);
    resize(900, 300);

    // With the profiles as context object, the button connections end if the profiles are
    // destroyed first.
    connect(m_add, &QPushButton::clicked, &m_profiles, [this] { m_profiles.locationsAddButtonChanged(); });
    connect(m_delete, &QPushButton::clicked, &m_profiles, [this] {
        // The rows have to be read before the selection is cleared. Clearing it before the
        // deletion keeps the selection from landing on rows that move up into the gap.
        const QList<int> rows = selectedRows();
        m_table->clearSelection();
        m_profiles.locationsDeleteButtonChanged(rows);
    });
    connect(m_apply, &QPushButton::clicked, &m_profiles, [this] {
        const QList<int> rows = selectedRows();
        // Applying needs exactly one profile: a selection of row 3 passes 3, while rows 1 and 3
        // together, or none, pass -1.
        m_profiles.locationsApplyButtonChanged(rows.size() == 1 ? rows.first() : -1);
    });
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &LocationsWindow::tableViewSelectionDidChange);
    // A reset drops the selection without a selectionChanged signal, so the buttons need this
    // second trigger.
    connect(m_model, &QAbstractItemModel::modelReset, this, &LocationsWindow::tableViewSelectionDidChange);
    // Nothing is selected yet, so this first call disables Delete and Apply.
    tableViewSelectionDidChange();
}

LocationsWindow::~LocationsWindow() = default;

void LocationsWindow::locationsWindow()
{
    show();
    raise();
    activateWindow();
}

QList<int> LocationsWindow::selectedRows() const
{
    QList<int> rows;
    // The selection model can be used without a null check because the constructor sets the
    // table's model.
    for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void LocationsWindow::tableViewSelectionDidChange()
{
    // No row disables both buttons, one row enables both, and three rows enable only Delete.
    const qsizetype selected = selectedRows().size();
    m_delete->setEnabled(selected >= 1);
    m_apply->setEnabled(selected == 1);
}
