// One top-level window per panel of the model, with one widget (and, where
// the widget does not show it, a label) per control at the control's
// position. The window is a mirror: it is brought up to date by Sync from the
// view's frame timer and never changes the model by itself; what a person
// does in it becomes queued engine events (see view_widgets.h).
#pragma once

#include "engine_model.h"

#include <QWidget>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class QLabel;

namespace engine::view {

// Asks the view to mirror the model at the next frame even when the model's
// revision has not moved (a widget showed a value that the model refused).
void RequestSync();

class PanelWindow : public QWidget {
    Q_OBJECT
  public:
    PanelWindow(int handle, int resourceId);

    int Handle() const { return handle_; }
    int ResourceId() const { return resourceId_; }

    // Mirrors the panel: title and size, controls that appeared, went or
    // changed (by their revision), and whether the window is shown.
    void Sync(const Panel& panel);

    // Draws control `control` from the model at the next Sync.
    void MarkStale(int control);

  protected:
    // The close box does not close the window; it raises EVENT_CLOSE for the
    // panel's callback, which decides.
    void closeEvent(QCloseEvent* event) override;

  private:
    struct CtrlView {
        CtrlKind kind = CtrlKind::TextMessage;
        bool indicator = false;
        QWidget* body = nullptr;
        QLabel* label = nullptr; // null for kinds that show their label themselves
        std::uint64_t drawnRevision = 0;
        bool stale = true;
        // What was last put on screen, where rebuilding it costs.
        std::vector<RingItem> items;
        std::string imageFile;
        QSize imageSize;
        std::vector<std::string> lines;
    };

    void Create(const Control& control);
    void Draw(CtrlView& view, const Control& control);
    void DrawLabel(CtrlView& view, const Control& control);
    void DrawValue(CtrlView& view, const Control& control);
    void Restack();

    int handle_;
    int resourceId_;
    std::string title_;
    int width_ = -1, height_ = -1;
    std::map<int, CtrlView> ctrls_; // by control ID
};

} // namespace engine::view
