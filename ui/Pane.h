#pragma once
// TPane: one of the window's four text panes. A QScintilla editor (editable
// unless set read-only; the program fills a read-only pane all the same)
// in UTF-8 mode that never wraps, scrolls both ways and numbers its rows in
// a margin; one pane line is one file row. A pane is always filled in one go
// (SetRows / SetPaneText), never line by line. Rows can be marked (changed,
// removed, the counterpart of a row chosen in another pane); files dropped on
// a pane are handed on, not pasted.

#include <Qsci/qsciscintilla.h>

#include <QStringList>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "LineList.h"
#include "Utf8Rows.h"

class QMimeData;

namespace kvistra {

class TPane : public QsciScintilla {
    Q_OBJECT
public:
    explicit TPane(QWidget* parent = nullptr);

    // Replaces the whole text; rows are joined with LF.
    void SetPaneText(const QString& text);
    // Replaces the whole text with bytes made by PaneBytes.
    void SetUtf8(std::string_view bytes);
    // A document for the pane's whole text, to be filled off the window's
    // thread (room: about how many bytes it will hold), and its showing in
    // place of the text the pane had.
    std::unique_ptr<class TPaneDocument> NewDocument(std::size_t room);
    void ShowDocument(std::unique_ptr<TPaneDocument> document);
    void SetRows(const std::vector<std::u16string_view>& rows);
    void SetRows(std::u16string_view joinedWithBreaks);  // "a\nb\n": the final break is dropped
    void ClearPane() { SetPaneText(QString()); }

    // The whole text, NUL characters included.
    QString PaneText() const;
    // The text as the editor holds it (UTF-8, rows joined by LF), valid until
    // the text changes.
    std::string_view Utf8Text() const;
    // The rows of that text, read from the editor's own buffer: true to the
    // pane while its Revision stays.
    std::shared_ptr<Utf8Rows> Rows() const;
    // Counts every change of the text, the program's and the user's: rows
    // kept beside the pane (Rows) are its text as long as this has not
    // moved on since they were taken.
    quint64 Revision() const { return revision_; }
    bool IsEmpty() const { return length() == 0; }
    // Number of rows: 0 for an empty pane; a break at the very end adds none.
    int RowCount() const;
    // Row i without its line break; empty outside the pane.
    QString Row(int i) const;
    // Replaces row i (which must exist) with text, keeping its line break.
    void ReplaceRow(int i, const QString& text);
    // The row that holds the caret.
    int CaretRow() const;
    // Puts the caret on row i, selects the row and scrolls it into view;
    // false when the pane has no such row.
    bool GoToRow(int i);

    // Row marks: a background for rows the correction changed or added, one
    // for rows it removed, and an arrow in the margin at the counterpart of a
    // row chosen in another pane.
    enum Mark { kChanged = 1, kRemoved = 2, kCounterpart = 3 };
    // The editor shows the marks of the rows on screen: a million marked rows
    // cost a bit each until they are scrolled to.
    void MarkRows(const std::vector<int>& rows, Mark mark);
    void ClearMarks();
    bool HasMark(int row, Mark mark) const;
    // Scrolls so that row i stands screenLine lines below the top, and puts
    // the counterpart arrow on it; the caret stays where it is.
    void ShowCounterpart(int i, int screenLine);
    int FirstVisibleRow() const;
    // Scrolls so that row i is the first one shown; the caret stays.
    void ScrollToRow(int i);

Q_SIGNALS:
    // The user put the caret on another row (a click or a key).
    void RowChosen(int row);
    // Local files were dropped on the pane.
    void FilesDropped(const QStringList& paths);
    // The user scrolled the pane (by the wheel, the scroll bar or the keys;
    // not the program's own scrolls); firstRow is the first row shown.
    void Scrolled(int firstRow);

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void FitNumberMargin();
    // Gives the rows on screen their marks in the editor.
    void ShowVisibleMarks();
    int lastRow_ = -1;
    bool programScroll_ = false;  // the program scrolls: no Scrolled signal
    quint64 revision_ = 0;
    std::vector<std::uint8_t> marks_;  // per row: a bit per Mark, and kShown once the editor has them
    static constexpr std::uint8_t kShown = 0x80;
};

// An editor document filled off the window's thread: the pane makes it
// (TPane::NewDocument), the work adds the rows, and the pane shows it. The
// editor counts its rows as they come, and keeps no styles for it; one that
// is never shown is let go.
class TPaneDocument {
public:
    ~TPaneDocument();
    TPaneDocument(const TPaneDocument&) = delete;
    TPaneDocument& operator=(const TPaneDocument&) = delete;
    // Adds the rows in UTF-8, joined by LF; throws std::bad_alloc when the
    // editor cannot take them.
    void AddRows(const LineSource& rows);
    // Adds text in the editor's form (UTF-8, rows joined by LF).
    void AddBytes(std::string_view bytes);

private:
    friend class TPane;
    explicit TPaneDocument(void* loader) : loader_(loader) {}
    void* loader_;  // the editor's loader
};

// A pane's text in the editor's own form: the rows in UTF-8, joined by LF.
// Made off the window's thread, handed to SetUtf8 on it.
std::string PaneBytes(const LineSource& rows);
std::string PaneBytes(const std::vector<std::u16string_view>& rows);

// The local files a drag carries; empty when it carries none.
QStringList DroppedFiles(const QMimeData* data);

}  // namespace kvistra
