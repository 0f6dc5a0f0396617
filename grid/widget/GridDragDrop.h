// Drag and drop of a TExtStringGrid: a press on the selection near a cell border starts a drag
// (once the mouse has moved QApplication::startDragDistance()) offering the selection's text as
// the clipboard copy makes it (TExtStringGrid::SelectionToText), and RTF only when the pressed
// cell holds RTF. Drops are handed to TExtStringGrid::DropMimeData, the paste path of the
// grid. A drop from outside the program is always a copy.
#pragma once

#include <QMimeData>
#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>
#include <memory>

class GridEditing;
class QMouseEvent;

// The MIME types under which rich text travels.
inline const char* const kRtfMimeTypes[] = {"text/rtf", "application/rtf"};

// The RTF that a drop or the clipboard offers under either type (one character per byte);
// a null string when there is none.
QString RtfOfMimeData(const QMimeData& mime);
// The data of a drag: the text, and the RTF under its types when it is not empty.
std::unique_ptr<QMimeData> MakeDragData(const QString& text, const QString& rtf);

class GridDragDrop : public QObject {
    Q_OBJECT
public:
    explicit GridDragDrop(GridEditing& editing);
    ~GridDragDrop() override;

    // Before a drag starts (row, real column, the pressed cell's text); clearing allow stops it.
    std::function<void(int row, int col, const QString& data, bool& allow)> OnOleDrag;
    // Runs the drag; QDrag by default. Tests replace it to see the data.
    std::function<Qt::DropAction(std::unique_ptr<QMimeData> data)> StartDrag;

    // Mouse and drop events of the grid's viewport; true when handled here.
    bool Press(QMouseEvent* event);
    bool Move(QMouseEvent* event);
    bool Release(QMouseEvent* event);
    bool DropEvent(QEvent* event);

private:
    GridEditing& m_editing;
    QPoint m_pressPos;
    QPoint m_pressCell{-1, -1};
};
