#include "CheckResultPanel.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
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

// The problems as the list's entries, each made into its line when shown;
// with none, one line that says so.
class TProblemList final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void Show(std::vector<Problem> problems)
    {
        beginResetModel();
        problems_ = std::move(problems);
        none_ = problems_.empty();
        endResetModel();
    }
    void Clear()
    {
        beginResetModel();
        std::vector<Problem>().swap(problems_);
        none_ = false;
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(problems_.size()) + (none_ ? 1 : 0);
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        if (none_) {
            if (role == Qt::DisplayRole)
                return QStringLiteral("Inga fel eller varningar i rättad fil.");
            return role == kRowRole ? QVariant(0) : QVariant();
        }
        const Problem& p = problems_[static_cast<std::size_t>(index.row())];
        if (role == Qt::DisplayRole)
            return ToQString(FormatProblem(p));
        return role == kRowRole ? QVariant(p.row) : QVariant();
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        return none_ ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }

private:
    std::vector<Problem> problems_;
    bool none_ = false;
};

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
    lbProblems = new QListView(this);
    lbProblems->setObjectName(QStringLiteral("lbProblems"));
    lbProblems->setEditTriggers(QAbstractItemView::NoEditTriggers);
    problems_ = new TProblemList(lbProblems);
    lbProblems->setModel(problems_);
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

    connect(lbProblems, &QListView::activated, this, &TCheckResultPanel::Choose);
    connect(btExternal, &QPushButton::clicked, this, &TCheckResultPanel::ExternalValidatorWanted);
}

void TCheckResultPanel::ShowResult(const QString& file, const std::optional<CheckSummary>& before,
                                   const CheckSummary& after, std::vector<Problem> problems)
{
    laFile->setText(QStringLiteral("Kontrollerad fil: ") + file);
    laBefore->setText(QStringLiteral("Före rättning (källfil): ") +
                      (before ? ToQString(FormatSummary(*before)) : QStringLiteral("källfilen är inte inläst")));
    laAfter->setText(QStringLiteral("Efter rättning (rättad fil): ") + ToQString(FormatSummary(after)));
    laComparison->setText(before ? ToQString(FormatComparison(*before, after)) : ToQString(FormatSummary(after)));
    caption_ = QStringLiteral("Kontroll: %1 fel").arg(after.errors);

    problems_->Show(std::move(problems));
}

void TCheckResultPanel::ClearResult()
{
    laFile->setText(QStringLiteral("Ingen kontroll ännu. \"Validera rättad fil\" kontrollerar den sparade filen."));
    laBefore->clear();
    laAfter->clear();
    laComparison->clear();
    problems_->Clear();
    caption_ = QStringLiteral("Kontroll");
}

int TCheckResultPanel::RowOf(const QModelIndex& entry)
{
    return entry.isValid() ? entry.data(kRowRole).toInt() : 0;
}

void TCheckResultPanel::Choose(const QModelIndex& entry)
{
    const int row = RowOf(entry);
    if (row > 0)
        emit RowChosen(row);
}

}  // namespace kvistra
