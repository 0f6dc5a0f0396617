// Drag and drop of a TExtStringGrid: a press on the selection near a cell border starts a drag
// (once the mouse has moved QApplication::startDragDistance()) offering the selected cells as
// tab-separated text, and RTF only when the pressed cell holds RTF; drops bring in text, a
// file list (local files of text/uri-list) or RTF, which the grid's bounded RTF reader turns
// into text. A drop from outside the program is always a copy.
#pragma once

#include <QMimeData>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TGridEditing;
class QMouseEvent;

inline constexpr qsizetype kMaxDropText = 16 * 1024 * 1024;
inline constexpr qsizetype kMaxDropFiles = 1000;

// What a drop offers, read once and bounded.
struct DroppedData {
    QString text;
    QString rtf;
    QStringList files;
    bool hasText = false;
    bool hasRtf = false;
};

// The MIME types under which rich text travels.
inline const char* const kRtfMimeTypes[] = {"text/rtf", "application/rtf"};

// Reads a drop: plain text, RTF (only while acceptRtf) and the local files of a URL list.
DroppedData ReadDropData(const QMimeData& mime, bool acceptRtf);
// The data of a drag: the text, and the RTF under its types when it is not empty.
std::unique_ptr<QMimeData> MakeDragData(const QString& text, const QString& rtf);

// The three drop handlers; a window may install its own target.
class TDropTarget {
public:
    virtual ~TDropTarget() = default;
    virtual void DropText(const QPoint& /*viewportPoint*/, const QString& /*text*/) {}
    virtual void DropRTF(const QPoint& /*viewportPoint*/, const QString& /*rtf*/) {}
    virtual void DropFiles(const QPoint& /*viewportPoint*/, const QStringList& /*files*/) {}
};

// The grid's own target: text is laid into the cells from the one under the point (TAB
// between fields, one line per row, never past the grid's edges nor into fixed cells); RTF
// becomes the plain text of the one cell under the point; a single ".csv" file is loaded.
class TGridDropTarget : public TDropTarget {
public:
    explicit TGridDropTarget(TGridEditing& editing) : editing_(editing) {}
    void DropText(const QPoint& viewportPoint, const QString& text) override;
    void DropRTF(const QPoint& viewportPoint, const QString& rtf) override;
    void DropFiles(const QPoint& viewportPoint, const QStringList& files) override;

private:
    TGridEditing& editing_;
};

class TGridDragDrop : public QObject {
    Q_OBJECT
public:
    explicit TGridDragDrop(TGridEditing& editing);
    ~TGridDragDrop() override;

    // The text a drag of the current selection carries (TAB between cells, CR LF between rows).
    QString SelectionText() const;
    void SetDropTarget(std::unique_ptr<TDropTarget> target);
    TDropTarget& DropTarget() const { return *target_; }

    // Before a drag starts (row, real column, the text); clearing allow stops it.
    std::function<void(int row, int col, const QString& data, bool& allow)> OnOleDrag;
    // Before a drop is laid into the cells (real column, row; -1, -1 for a file); clearing
    // allow refuses it.
    std::function<void(int col, int row, const QString& data, bool& allow)> OnOleDrop;
    // Runs the drag; QDrag by default. Tests replace it to see the data.
    std::function<Qt::DropAction(std::unique_ptr<QMimeData> data)> StartDrag;

    // Mouse and drop events of the grid's viewport; true when handled here.
    bool Press(QMouseEvent* event);
    bool Move(QMouseEvent* event);
    bool Release(QMouseEvent* event);
    bool DropEvent(QEvent* event);

private:
    TGridEditing& editing_;
    std::unique_ptr<TDropTarget> target_;
    QPoint pressPos_;
    QPoint pressCell_{-1, -1};
};
