/*
 * Shows the result of checking a corrected file in a dialog that is not modal. ShowResult fills
 * the labels with the before and after summaries, and the list with one item per problem, each
 * carrying its row in kRowRole. Activating an item emits RowChosen with that row when it is above
 * zero. The external-validator button only emits a signal for others to handle.
 */
#include "CheckResultDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kvistra {

namespace {

QString ToQString(std::u16string_view s)
{
    // The UTF-16 units are taken as they are, with no conversion.
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

constexpr int kRowRole = Qt::UserRole;

}  // namespace

TCheckResultDialog::TCheckResultDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CheckResultDialog"));
    setWindowTitle(QStringLiteral("Kontroll av rättad fil"));
    setModal(false);
    setSizeGripEnabled(true);

    auto* v = new QVBoxLayout(this);
    laFile = new QLabel(this);
    laFile->setObjectName(QStringLiteral("laFile"));
    laFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    laFile->setWordWrap(true);
    laBefore = new QLabel(this);
    laBefore->setObjectName(QStringLiteral("laBefore"));
    laAfter = new QLabel(this);
    laAfter->setObjectName(QStringLiteral("laAfter"));
    laComparison = new QLabel(this);
    laComparison->setObjectName(QStringLiteral("laComparison"));
    QFont bold = laComparison->font();
    bold.setBold(true);
    laComparison->setFont(bold);

    auto* hint = new QLabel(QStringLiteral("Dubbelklicka på ett fel för att visa raden i rättad fil."), this);
    lbProblems = new QListWidget(this);
    lbProblems->setObjectName(QStringLiteral("lbProblems"));
    lbProblems->setUniformItemSizes(true);  // many problems stay quick to show
    lbProblems->setFont(QFont(QStringLiteral("monospace")));

    btExternal = new QPushButton(QStringLiteral("Välj externt valideringsprogram..."), this);
    btExternal->setObjectName(QStringLiteral("btExternal"));
    // Not auto-default, so pressing Enter in the dialog does not press these buttons.
    btExternal->setAutoDefault(false);
    btClose = new QPushButton(QStringLiteral("Stäng"), this);
    btClose->setObjectName(QStringLiteral("btClose"));
    btClose->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btExternal);
    buttons->addStretch(1);
    buttons->addWidget(btClose);

    v->addWidget(laFile);
    v->addWidget(laBefore);
    v->addWidget(laAfter);
    v->addWidget(laComparison);
    v->addWidget(hint);
    // With stretch 1, the list takes all the extra height when the dialog is resized.
    v->addWidget(lbProblems, 1);
    v->addLayout(buttons);
    resize(720, 460);

    connect(lbProblems, &QListWidget::itemActivated, this, &TCheckResultDialog::Choose);
    connect(btExternal, &QPushButton::clicked, this, &TCheckResultDialog::ExternalValidatorWanted);
    connect(btClose, &QPushButton::clicked, this, &QDialog::close);
}

void TCheckResultDialog::ShowResult(const QString& file, const std::optional<CheckSummary>& before,
                                    const CheckSummary& after, const std::vector<Problem>& problems)
{
    laFile->setText(QStringLiteral("Kontrollerad fil: ") + file);
    laBefore->setText(QStringLiteral("Före rättning (källfil): ") +
                      (before ? ToQString(FormatSummary(*before)) : QStringLiteral("källfilen är inte inläst")));
    laAfter->setText(QStringLiteral("Efter rättning (rättad fil): ") + ToQString(FormatSummary(after)));
    // Without the source's summary there is nothing to compare, so the corrected file's summary is
    // shown again.
    laComparison->setText(before ? ToQString(FormatComparison(*before, after)) : ToQString(FormatSummary(after)));

    lbProblems->clear();
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(problems.size()));
    for (const Problem& p : problems)
        texts << ToQString(FormatProblem(p));
    // Items are added all at once, and then item i gets problems[i].row, since the items keep the
    // order of problems.
    lbProblems->addItems(texts);
    for (std::size_t i = 0; i < problems.size(); ++i)
        lbProblems->item(static_cast<int>(i))->setData(kRowRole, problems[i].row);
    // An empty list gets one note item with row 0 and only the enabled flag, so it cannot be
    // selected, and activating it chooses no row.
    if (problems.empty()) {
        auto* none = new QListWidgetItem(QStringLiteral("Inga fel eller varningar i rättad fil."), lbProblems);
        none->setData(kRowRole, 0);
        none->setFlags(Qt::ItemIsEnabled);
    }
}

int TCheckResultDialog::RowOf(const QListWidgetItem* item)
{
    // A null item reads as row 0, which Choose ignores.
    return item ? item->data(kRowRole).toInt() : 0;
}

void TCheckResultDialog::Choose(QListWidgetItem* item)
{
    const int row = RowOf(item);
    // Only rows above zero are passed on, so the note item and rows stored as 0 go nowhere.
    if (row > 0)
        emit RowChosen(row);
}

}  // namespace kvistra
