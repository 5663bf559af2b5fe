#pragma once

class QShortcut;
class QWidget;

namespace vintor {

/// The window's two modes: full screen shows the field scaled up and centred on black, the
/// window shows it as it is. F11 and Alt+Enter switch between them, and the choice is
/// remembered for the next start.
class FullScreenMode {
public:
    /// The modes of `window`, a window of the field's own size.
    explicit FullScreenMode(QWidget& window);

    FullScreenMode(const FullScreenMode&) = delete;
    FullScreenMode& operator=(const FullScreenMode&) = delete;

    /// Shows the window in the mode the player last chose.
    void showChosen();
    /// Full screen, or the window; remembered.
    void set(bool fullScreen);

private:
    QWidget& window;
    /// F11 and Alt+Enter switch between full screen and the window.
    QShortcut* switchKey;
};

} // namespace vintor
