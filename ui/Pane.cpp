#include "Pane.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <algorithm>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QUrl>

namespace kvistra {

namespace {
// The program fills and changes a pane that the user may only read.
class Writable {
public:
    explicit Writable(TPane& pane) : pane_(pane), readOnly_(pane.SendScintilla(QsciScintilla::SCI_GETREADONLY) != 0)
    {
        if (readOnly_)
            pane_.SendScintilla(QsciScintilla::SCI_SETREADONLY, 0UL);
    }
    ~Writable()
    {
        if (readOnly_)
            pane_.SendScintilla(QsciScintilla::SCI_SETREADONLY, 1UL);
    }
    Writable(const Writable&) = delete;
    Writable& operator=(const Writable&) = delete;

private:
    TPane& pane_;
    bool readOnly_;
};
}  // namespace

TPane::TPane(QWidget* parent) : QsciScintilla(parent)
{
    setUtf8(true);
    setWrapMode(WrapNone);
    setEolMode(EolUnix);
    setEolVisibility(false);
    const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    setFont(mono);
    setMarginsFont(mono);
    setMarginType(0, NumberMargin);
    setMarginLineNumbers(0, true);
    // Margin 1 holds the counterpart arrow.
    setMarginWidth(1, 12);
    setMarginMarkerMask(1, 1 << kCounterpart);
    markerDefine(QsciScintilla::Background, kChanged);
    setMarkerBackgroundColor(QColor(0xd4, 0xf0, 0xd4), kChanged);
    markerDefine(QsciScintilla::Background, kRemoved);
    setMarkerBackgroundColor(QColor(0xf6, 0xd2, 0xd2), kRemoved);
    markerDefine(QsciScintilla::RightArrow, kCounterpart);
    setMarkerBackgroundColor(QColor(0x1a, 0x5f, 0xb4), kCounterpart);
    setMarkerForegroundColor(QColor(0x1a, 0x5f, 0xb4), kCounterpart);
    connect(this, &QsciScintilla::cursorPositionChanged, this, [this](int line, int) {
        // Only the user's own moves count: a pane filled or scrolled by the
        // program is not focused. (The editor tells of a moved caret when it
        // next updates the screen.)
        if (line == lastRow_ || !hasFocus())
            return;
        lastRow_ = line;
        emit RowChosen(line);
    });
    setMarginsBackgroundColor(palette().color(QPalette::Window));
    setMarginsForegroundColor(palette().color(QPalette::PlaceholderText));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The horizontal range follows the widest row seen, not a fixed 2000 pixels.
    SendScintilla(SCI_SETSCROLLWIDTH, 1);
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1);
    setCaretLineVisible(false);
    setFrameShape(QFrame::StyledPanel);
    FitNumberMargin();
    // The scroll bar follows every scroll at once (the editor sets it as it
    // scrolls), so a pane that follows another one does so in the same call.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (!programScroll_)
            emit Scrolled(FirstVisibleRow());
    });
}

void TPane::SetPaneText(const QString& text)
{
    // One fill without undo history: a million rows would otherwise be kept twice.
    // The text goes in with its length: a NUL character is text like any
    // other and must not end the pane there.
    const Writable writable(*this);
    const QScopedValueRollback quiet(programScroll_, true);
    SendScintilla(SCI_SETUNDOCOLLECTION, 0);
    const QByteArray bytes = text.toUtf8();
    SendScintilla(SCI_CLEARALL);
    SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()), bytes.constData());
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_SETUNDOCOLLECTION, 1);
    SendScintilla(SCI_SETSCROLLWIDTH, 1);
    lastRow_ = -1;
    FitNumberMargin();
}

void TPane::SetRows(const std::vector<std::u16string_view>& rows)
{
    qsizetype total = 0;
    for (auto r : rows)
        total += static_cast<qsizetype>(r.size()) + 1;
    QString text;
    text.reserve(total);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0)
            text.append(QLatin1Char('\n'));
        text.append(QStringView(rows[i].data(), static_cast<qsizetype>(rows[i].size())));
    }
    SetPaneText(text);
}

void TPane::SetRows(std::u16string_view joined)
{
    if (!joined.empty() && joined.back() == u'\n')
        joined.remove_suffix(1);
    SetPaneText(QStringView(joined.data(), static_cast<qsizetype>(joined.size())).toString());
}

int TPane::RowCount() const
{
    const int len = length();
    if (len == 0)
        return 0;
    int n = lines();
    const int last = static_cast<int>(SendScintilla(SCI_GETCHARAT, static_cast<unsigned long>(len - 1)));
    if (last == '\n' || last == '\r')
        --n;
    return n;
}

QString TPane::PaneText() const
{
    // Read with the length, not up to the first NUL.
    const long n = SendScintilla(SCI_GETLENGTH);
    QByteArray bytes(static_cast<qsizetype>(n) + 1, '\0');
    SendScintilla(SCI_GETTEXT, static_cast<unsigned long>(n) + 1, bytes.data());
    return QString::fromUtf8(bytes.constData(), static_cast<qsizetype>(n));
}

QString TPane::Row(int i) const
{
    if (i < 0 || i >= lines())
        return {};
    const long n = SendScintilla(SCI_LINELENGTH, static_cast<unsigned long>(i));
    QByteArray bytes(static_cast<qsizetype>(n) + 1, '\0');
    SendScintilla(SCI_GETLINE, static_cast<unsigned long>(i), bytes.data());
    QString t = QString::fromUtf8(bytes.constData(), static_cast<qsizetype>(n));
    while (!t.isEmpty() && (t.back() == QLatin1Char('\n') || t.back() == QLatin1Char('\r')))
        t.chop(1);
    return t;
}

void TPane::ReplaceRow(int i, const QString& text)
{
    const Writable writable(*this);
    const long start = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(i));
    const long end = SendScintilla(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(i));
    SendScintilla(SCI_SETTARGETSTART, static_cast<unsigned long>(start));
    SendScintilla(SCI_SETTARGETEND, static_cast<unsigned long>(end));
    const QByteArray bytes = text.toUtf8();
    SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()), bytes.constData());
}

int TPane::CaretRow() const
{
    int line = 0, index = 0;
    getCursorPosition(&line, &index);
    return line;
}

bool TPane::GoToRow(int i)
{
    if (i < 0 || i >= RowCount())
        return false;
    const QScopedValueRollback quiet(programScroll_, true);
    const long start = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(i));
    const long end = SendScintilla(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(i));
    ensureLineVisible(i);
    SendScintilla(SCI_SETSEL, static_cast<unsigned long>(end), start);  // caret at the row's start
    SendScintilla(SCI_SCROLLCARET);
    return true;
}

void TPane::MarkRows(const std::vector<int>& rows, Mark mark)
{
    for (const int i : rows)
        markerAdd(i, mark);
}

void TPane::ClearMarks()
{
    for (const Mark m : {kChanged, kRemoved, kCounterpart})
        markerDeleteAll(m);
    lastRow_ = -1;
}

bool TPane::HasMark(int row, Mark mark) const
{
    return (markersAtLine(row) & (1u << mark)) != 0;
}

int TPane::FirstVisibleRow() const
{
    return static_cast<int>(SendScintilla(SCI_GETFIRSTVISIBLELINE));
}

void TPane::ScrollToRow(int i)
{
    const QScopedValueRollback quiet(programScroll_, true);
    SendScintilla(SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(std::max(i, 0)));
}

void TPane::ShowCounterpart(int i, int screenLine)
{
    const QScopedValueRollback quiet(programScroll_, true);
    markerDeleteAll(kCounterpart);
    if (i < 0 || i >= std::max(RowCount(), 1))
        return;
    markerAdd(i, kCounterpart);
    SendScintilla(SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(std::max(i - std::max(screenLine, 0), 0)));
}

QStringList DroppedFiles(const QMimeData* data)
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    return files;
}

void TPane::dragEnterEvent(QDragEnterEvent* event)
{
    if (!DroppedFiles(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
        return;
    }
    QsciScintilla::dragEnterEvent(event);
}

void TPane::dragMoveEvent(QDragMoveEvent* event)
{
    if (!DroppedFiles(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
        return;
    }
    QsciScintilla::dragMoveEvent(event);
}

void TPane::dropEvent(QDropEvent* event)
{
    const QStringList files = DroppedFiles(event->mimeData());
    if (files.isEmpty()) {
        QsciScintilla::dropEvent(event);
        return;
    }
    event->acceptProposedAction();
    emit FilesDropped(files);
}

void TPane::FitNumberMargin()
{
    const int digits = QString::number(std::max(lines(), 1)).size();
    setMarginWidth(0, QString(digits + 1, QLatin1Char('9')));
}

}  // namespace kvistra
