#include "CheckResultPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kvistra {

namespace {

QString ToQString(std::u16string_view s)
{
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

constexpr int kRowRole = Qt::UserRole;

}  // namespace

TCheckResultPanel::TCheckResultPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CheckResultPanel"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(2, 2, 2, 2);
    v->setSpacing(2);
    laFile = new QLabel(this);
    laFile->setObjectName(QStringLiteral("laFile"));
    laFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    laFile->setWordWrap(true);
    laBefore = new QLabel(this);
    laBefore->setObjectName(QStringLiteral("laBefore"));
    laBefore->setWordWrap(true);
    laAfter = new QLabel(this);
    laAfter->setObjectName(QStringLiteral("laAfter"));
    laAfter->setWordWrap(true);
    laComparison = new QLabel(this);
    laComparison->setWordWrap(true);
    laComparison->setObjectName(QStringLiteral("laComparison"));
    QFont bold = laComparison->font();
    bold.setBold(true);
    laComparison->setFont(bold);

    auto* hint = new QLabel(QStringLiteral("Dubbelklicka på ett fel för att visa raden i rättad fil."), this);
    hint->setWordWrap(true);
    lbProblems = new QListWidget(this);
    lbProblems->setObjectName(QStringLiteral("lbProblems"));
    lbProblems->setUniformItemSizes(true);  // many problems stay quick to show
    lbProblems->setFont(QFont(QStringLiteral("monospace")));

    btExternal = new QPushButton(QStringLiteral("Välj externt valideringsprogram..."), this);
    btExternal->setObjectName(QStringLiteral("btExternal"));
    btExternal->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btExternal);
    buttons->addStretch(1);

    v->addWidget(laFile);
    v->addWidget(laBefore);
    v->addWidget(laAfter);
    v->addWidget(laComparison);
    v->addWidget(hint);
    v->addWidget(lbProblems, 1);
    v->addLayout(buttons);
    ClearResult();

    connect(lbProblems, &QListWidget::itemActivated, this, &TCheckResultPanel::Choose);
    connect(btExternal, &QPushButton::clicked, this, &TCheckResultPanel::ExternalValidatorWanted);
}

void TCheckResultPanel::ShowResult(const QString& file, const std::optional<CheckSummary>& before,
                                    const CheckSummary& after, const std::vector<Problem>& problems)
{
    laFile->setText(QStringLiteral("Kontrollerad fil: ") + file);
    laBefore->setText(QStringLiteral("Före rättning (källfil): ") +
                      (before ? ToQString(FormatSummary(*before)) : QStringLiteral("källfilen är inte inläst")));
    laAfter->setText(QStringLiteral("Efter rättning (rättad fil): ") + ToQString(FormatSummary(after)));
    laComparison->setText(before ? ToQString(FormatComparison(*before, after)) : ToQString(FormatSummary(after)));
    caption_ = QStringLiteral("Kontroll: %1 fel").arg(after.errors);

    lbProblems->clear();
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(problems.size()));
    for (const Problem& p : problems)
        texts << ToQString(FormatProblem(p));
    lbProblems->addItems(texts);
    for (std::size_t i = 0; i < problems.size(); ++i)
        lbProblems->item(static_cast<int>(i))->setData(kRowRole, problems[i].row);
    if (problems.empty()) {
        auto* none = new QListWidgetItem(QStringLiteral("Inga fel eller varningar i rättad fil."), lbProblems);
        none->setData(kRowRole, 0);
        none->setFlags(Qt::ItemIsEnabled);
    }
}

void TCheckResultPanel::ClearResult()
{
    laFile->setText(QStringLiteral("Ingen kontroll ännu. \"Validera rättad fil\" kontrollerar den sparade filen."));
    laBefore->clear();
    laAfter->clear();
    laComparison->clear();
    lbProblems->clear();
    caption_ = QStringLiteral("Kontroll");
}

int TCheckResultPanel::RowOf(const QListWidgetItem* item)
{
    return item ? item->data(kRowRole).toInt() : 0;
}

void TCheckResultPanel::Choose(QListWidgetItem* item)
{
    const int row = RowOf(item);
    if (row > 0)
        emit RowChosen(row);
}

}  // namespace kvistra
