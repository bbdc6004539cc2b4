// The Qt window of the engine: the application object, the frame timer that
// mirrors the model into panel windows, and the file dialog.
//
// The view never redraws per model change. One timer ticks at about 30 Hz;
// each tick compares the model's revision with the one last drawn and, when
// it moved, brings every panel window up to date, touching only the controls
// whose revision changed. A program that changes a value a thousand times a
// second therefore costs at most one refresh of that widget per frame.
#include "internal.h"

#include "engine_model.h"
#include "panel_window.h"
#include "view_counters.h"
#include "view_style.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace engine::view {

namespace {

class View {
  public:
    View() {
        timer_.setInterval(kFrameIntervalMs);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Frame(); });
        timer_.start();
    }

    ~View() {
        timer_.stop();
        for (auto& [handle, window] : windows_)
            delete window;
    }

    View(const View&) = delete;
    View& operator=(const View&) = delete;

    void RequestSync() { forced_ = true; }
    std::uint64_t SyncPasses() const { return syncPasses_; }
    std::uint64_t Drawn() const { return drawnRevision_; }

  private:
    void Frame() {
        const std::uint64_t revision = engine::ModelRevision();
        if (!forced_ && drawn_ && revision == drawnRevision_) return;
        forced_ = false;
        drawn_ = true;
        drawnRevision_ = revision;
        ++syncPasses_;

        const std::vector<int> handles = engine::PanelHandles();
        // Windows of discarded panels go; handles are never reused.
        for (auto it = windows_.begin(); it != windows_.end();) {
            const Panel* panel = engine::FindPanel(it->first);
            if (panel == nullptr || panel->resourceId != it->second->ResourceId()) {
                delete it->second;
                it = windows_.erase(it);
            } else {
                ++it;
            }
        }
        for (int handle : handles) {
            const Panel* panel = engine::FindPanel(handle);
            if (panel == nullptr) continue;
            PanelWindow*& window = windows_[handle];
            if (window == nullptr) window = new PanelWindow(handle, panel->resourceId);
            window->Sync(*panel);
        }
    }

    QTimer timer_;
    std::map<int, PanelWindow*> windows_; // by panel handle
    bool drawn_ = false;
    bool forced_ = false;
    std::uint64_t drawnRevision_ = 0;
    std::uint64_t syncPasses_ = 0;
};

// The application object and its arguments live as long as the view.
int gArgc = 0;
std::vector<char*> gArgv;
char gProgramName[] = "tavrik-scope";
QApplication* gOwnApp = nullptr; // created here, deleted by StopView
View* gView = nullptr;

// Whether Qt can be asked for a window without it aborting the process: the
// platform it would pick needs its display named in the environment.
bool WindowSystemNamed() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const auto set = [](const char* v) { return v != nullptr && v[0] != '\0'; };
    if (set(platform)) {
        const std::string p = platform;
        if (p.rfind("xcb", 0) == 0) return set(x11);
        if (p.rfind("wayland", 0) == 0) return set(wayland);
        return true; // offscreen, minimal, vnc, framebuffers: no display needed
    }
    return set(x11) || set(wayland);
}

void SetLook() {
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        QApplication::setStyle(fusion);
    }
    QPalette pal = QApplication::style()->standardPalette();
    pal.setColor(QPalette::Window, PanelColor());
    QApplication::setPalette(pal);
    QFont font = QApplication::font();
    for (const char* family : {"DejaVu Sans", "Noto Sans", "Liberation Sans"}) {
        if (QFontDatabase::hasFamily(QString::fromLatin1(family))) {
            font.setFamily(QString::fromLatin1(family));
            break;
        }
    }
    font.setPointSize(kDefaultPointSize);
    QApplication::setFont(font);
}

} // namespace

void RequestSync() {
    if (gView != nullptr) gView->RequestSync();
}

std::uint64_t SyncPassCount() { return gView != nullptr ? gView->SyncPasses() : 0; }

std::uint64_t DrawnRevision() { return gView != nullptr ? gView->Drawn() : 0; }

} // namespace engine::view

namespace engine::detail {

using engine::view::gArgc;
using engine::view::gArgv;
using engine::view::gOwnApp;
using engine::view::gView;

bool StartView(char** argv) {
    if (gView != nullptr) return true;
    QCoreApplication* existing = QCoreApplication::instance();
    auto* app = qobject_cast<QApplication*>(existing);
    if (existing != nullptr && app == nullptr) return false; // a program without windows
    if (app == nullptr) {
        if (!engine::view::WindowSystemNamed()) return false;
        gArgv.clear();
        if (argv != nullptr && argv[0] != nullptr) {
            for (char** a = argv; *a != nullptr; ++a)
                gArgv.push_back(*a);
        } else {
            gArgv.push_back(engine::view::gProgramName);
        }
        gArgc = static_cast<int>(gArgv.size());
        gArgv.push_back(nullptr);
        gOwnApp = new QApplication(gArgc, gArgv.data());
        app = gOwnApp;
    }
    QApplication::setApplicationName(QStringLiteral("Tavrik-Scope"));
    app->setQuitOnLastWindowClosed(false);
    engine::view::SetLook();
    gView = new engine::view::View();
    return true;
}

bool ViewActive() { return gView != nullptr; }

void ViewProcessEvents() {
    if (gView == nullptr) return;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents();
    // The engine's loop is not a Qt event loop, so objects that Qt widgets
    // hand to deleteLater would otherwise wait for ever. No Qt event handler
    // is running here (callbacks never run inside one), so deleting is safe.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

int ViewFileSelect(const std::string& directory, const std::string& fileSpec,
                   const std::string& filter, const std::string& title, int buttonLabel,
                   int restrictExtension, int allowMakeDirectory, std::string* chosen) {
    if (chosen != nullptr) chosen->clear();
    if (gView == nullptr) return kNoFileSelected;

    QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(title),
                       QString::fromStdString(directory));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    const bool open = buttonLabel == kDialogLoadButton;
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (allowMakeDirectory == 0) dialog.setOption(QFileDialog::ReadOnly, true);

    // The filter is a pattern list such as "*.dat" (several separated by ';').
    QStringList patterns =
        QString::fromStdString(filter).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& p : patterns)
        p = p.trimmed();
    patterns.removeAll(QString());
    if (!patterns.isEmpty()) {
        dialog.setNameFilters({patterns.join(QLatin1Char(' ')), QStringLiteral("*")});
    }
    QString extension;
    if (!patterns.isEmpty() && patterns.first().startsWith(QStringLiteral("*."))) {
        extension = patterns.first().mid(2);
        // "*.*" or "*.d?t" name no single extension to add.
        if (extension.contains(QLatin1Char('*')) || extension.contains(QLatin1Char('?'))) {
            extension.clear();
        }
    }
    if (restrictExtension != 0 && !extension.isEmpty()) dialog.setDefaultSuffix(extension);
    if (!fileSpec.empty()) dialog.selectFile(QString::fromStdString(fileSpec));

    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return kNoFileSelected;
    }
    QString path = dialog.selectedFiles().first();
    if (restrictExtension != 0 && !extension.isEmpty() &&
        !path.endsWith(QLatin1Char('.') + extension, Qt::CaseInsensitive)) {
        path += QLatin1Char('.') + extension;
    }
    if (chosen != nullptr) *chosen = path.toStdString();
    return QFileInfo::exists(path) ? kExistingFileSelected : kNewFileSelected;
}

void StopView() {
    delete gView;
    gView = nullptr;
    delete gOwnApp;
    gOwnApp = nullptr;
}

} // namespace engine::detail
