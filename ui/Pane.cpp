#include "Pane.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <algorithm>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QUrl>
#include <new>
#include <utility>

namespace kvistra {

// The editor's loader of a document off the window's thread (ILoader of its
// ILexer.h). Declared outside an unnamed namespace: the editor implements it,
// and the compiler must not take this file's view for the whole program.
class EditorLoader {
public:
    virtual int Release() = 0;
    virtual int AddData(char* data, std::ptrdiff_t length) = 0;  // 0: taken
    virtual void* ConvertToDocument() = 0;

protected:
    ~EditorLoader() = default;
};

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
EditorLoader* Loader(void* loader)
{
    return static_cast<EditorLoader*>(loader);
}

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
    connect(this, &QsciScintilla::textChanged, this, [this] { ++revision_; });
    // Rows typed in or taken out move the marks of the rows below them.
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int, const char*, int, int linesAdded, int, int, int, int, int) {
                if (linesAdded == 0 || marks_.empty())
                    return;
                const auto at = std::min(
                    marks_.size(), static_cast<std::size_t>(
                                       SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(position))) +
                                       1);
                if (linesAdded > 0)
                    marks_.insert(marks_.begin() + static_cast<std::ptrdiff_t>(at),
                                  static_cast<std::size_t>(linesAdded), kShown);
                else
                    marks_.erase(marks_.begin() + static_cast<std::ptrdiff_t>(at),
                                 marks_.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                      marks_.size(), at + static_cast<std::size_t>(-linesAdded))));
            });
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
    const QByteArray bytes = text.toUtf8();
    SetUtf8(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

void TPane::SetUtf8(std::string_view bytes)
{
    // One fill without undo history: a million rows would otherwise be kept twice.
    // The text goes in with its length: a NUL character is text like any
    // other and must not end the pane there. Room for all of it is made
    // first, so the editor's buffer does not grow step by step; the marks of
    // the rows before go with them.
    const Writable writable(*this);
    const QScopedValueRollback quiet(programScroll_, true);
    std::vector<std::uint8_t>().swap(marks_);
    SendScintilla(SCI_SETUNDOCOLLECTION, 0);
    SendScintilla(SCI_CLEARALL);
    SendScintilla(SCI_ALLOCATE, static_cast<unsigned long>(bytes.size()) + 1);
    SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()), bytes.data());
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_SETUNDOCOLLECTION, 1);
    SendScintilla(SCI_SETSCROLLWIDTH, 1);
    lastRow_ = -1;
    FitNumberMargin();
}

std::unique_ptr<TPaneDocument> TPane::NewDocument(std::size_t room)
{
    const long loader = SendScintilla(SCI_CREATELOADER, static_cast<unsigned long>(room) + 1,
                                      static_cast<long>(SC_DOCUMENTOPTION_STYLES_NONE));
    if (loader == 0)
        throw std::bad_alloc();
    return std::unique_ptr<TPaneDocument>(new TPaneDocument(reinterpret_cast<void*>(loader)));
}

void TPane::ShowDocument(std::unique_ptr<TPaneDocument> document)
{
    void* shown = Loader(std::exchange(document->loader_, nullptr))->ConvertToDocument();
    // What belongs to a document and not to the pane is set again: the
    // pane's read-only state, UTF-8, LF breaks, undo from here on.
    const bool readOnly = SendScintilla(SCI_GETREADONLY) != 0;
    const long eol = SendScintilla(SCI_GETEOLMODE);
    const QScopedValueRollback quiet(programScroll_, true);
    std::vector<std::uint8_t>().swap(marks_);
    SendScintilla(SCI_SETDOCPOINTER, 0UL, shown);
    SendScintilla(SCI_RELEASEDOCUMENT, 0UL, shown);  // the pane holds it now
    SendScintilla(SCI_SETCODEPAGE, static_cast<unsigned long>(SC_CP_UTF8));
    SendScintilla(SCI_SETEOLMODE, static_cast<unsigned long>(eol));
    SendScintilla(SCI_SETUNDOCOLLECTION, 1UL);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_SETSAVEPOINT);
    SendScintilla(SCI_SETREADONLY, readOnly ? 1UL : 0UL);
    SendScintilla(SCI_SETSCROLLWIDTH, 1UL);
    ++revision_;  // the editor tells of no change when it is given a document
    lastRow_ = -1;
    FitNumberMargin();
}

TPaneDocument::~TPaneDocument()
{
    if (loader_)
        Loader(loader_)->Release();
}

void TPaneDocument::AddRows(const LineSource& rows)
{
    // In pieces of about a megabyte, so that no second copy of the text is made.
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    std::string piece;
    piece.reserve(kPiece + 4096);
    const auto add = [&] {
        if (Loader(loader_)->AddData(piece.data(), static_cast<std::ptrdiff_t>(piece.size())) != 0)
            throw std::bad_alloc();
        piece.clear();
    };
    const int count = rows.Count();
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            piece.push_back('\n');
        AppendUtf8(piece, rows.Line(i));
        if (piece.size() >= kPiece)
            add();
    }
    if (!piece.empty())
        add();
}

void TPaneDocument::AddBytes(std::string_view bytes)
{
    // In pieces of about a megabyte, as the editor takes them best.
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
        const std::size_t n = std::min(kPiece, bytes.size() - at);
        // The editor copies the bytes and does not change them.
        if (Loader(loader_)->AddData(const_cast<char*>(bytes.data() + at), static_cast<std::ptrdiff_t>(n)) != 0)
            throw std::bad_alloc();
    }
}

void TPane::SetRows(const std::vector<std::u16string_view>& rows)
{
    SetUtf8(PaneBytes(rows));
}

void TPane::SetRows(std::u16string_view joined)
{
    if (!joined.empty() && joined.back() == u'\n')
        joined.remove_suffix(1);
    SetPaneText(QStringView(joined.data(), static_cast<qsizetype>(joined.size())).toString());
}

namespace {

template <class Rows>
std::string JoinedUtf8(int count, const Rows& line)
{
    std::size_t units = 0;
    for (int i = 0; i < count; ++i)
        units += line(i).size() + 1;
    std::string out;
    out.reserve(units + units / 8 + 16);  // room for a few letters of two bytes
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            out.push_back('\n');
        AppendUtf8(out, line(i));
    }
    return out;
}

}  // namespace

std::string PaneBytes(const LineSource& rows)
{
    return JoinedUtf8(rows.Count(), [&rows](int i) { return rows.Line(i); });
}

std::string PaneBytes(const std::vector<std::u16string_view>& rows)
{
    return JoinedUtf8(static_cast<int>(rows.size()), [&rows](int i) { return rows[static_cast<std::size_t>(i)]; });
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

std::string_view TPane::Utf8Text() const
{
    // The editor makes its text one piece first (it holds it with a gap).
    const auto* text = reinterpret_cast<const char*>(SendScintilla(SCI_GETCHARACTERPOINTER));
    return {text, static_cast<std::size_t>(SendScintilla(SCI_GETLENGTH))};
}

std::shared_ptr<Utf8Rows> TPane::Rows() const
{
    auto rows = std::make_shared<Utf8Rows>();
    rows->Attach(Utf8Text());
    return rows;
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
    if (marks_.size() < static_cast<std::size_t>(lines()))
        marks_.resize(static_cast<std::size_t>(lines()), 0);
    for (const int i : rows) {
        if (i < 0 || static_cast<std::size_t>(i) >= marks_.size())
            continue;
        // A mark added to a row the editor shows already is shown too.
        marks_[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(
            (marks_[static_cast<std::size_t>(i)] & ~kShown) | (1u << mark));
    }
    viewport()->update();
}

void TPane::ClearMarks()
{
    for (const Mark m : {kChanged, kRemoved, kCounterpart})
        markerDeleteAll(m);
    std::vector<std::uint8_t>().swap(marks_);
    lastRow_ = -1;
}

bool TPane::HasMark(int row, Mark mark) const
{
    if (mark == kCounterpart)
        return (markersAtLine(row) & (1u << mark)) != 0;
    return row >= 0 && static_cast<std::size_t>(row) < marks_.size() &&
           (marks_[static_cast<std::size_t>(row)] & (1u << mark)) != 0;
}

void TPane::ShowVisibleMarks()
{
    if (marks_.empty())
        return;
    const auto first = static_cast<std::size_t>(std::max(FirstVisibleRow(), 0));
    const auto last = std::min(marks_.size(), first + static_cast<std::size_t>(SendScintilla(SCI_LINESONSCREEN)) + 2);
    for (std::size_t i = first; i < last; ++i) {
        std::uint8_t& m = marks_[i];
        if (m == 0 || (m & kShown))
            continue;
        for (const Mark k : {kChanged, kRemoved})
            if (m & (1u << k))
                markerAdd(static_cast<int>(i), k);
        m |= kShown;
    }
}

void TPane::paintEvent(QPaintEvent* event)
{
    ShowVisibleMarks();
    QsciScintilla::paintEvent(event);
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
