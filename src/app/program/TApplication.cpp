#include "program/TApplication.h"

#include "dialogs/Dialogs.h"

#include <QToolButton>

#include <exception>

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Kurvimat"));
}

QString TApplication::ErrorText(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowOnce(ErrorText(e));
    } catch (...) {
        ShowOnce(tr("Unbekannter Fehler"));
    }
    return false;
}

void TApplication::ShowOnce(const QString& text) {
    // The box runs a nested event loop; an error that recurs in it (a timer, say) must not
    // stack a second box with the same message on the first.
    if (OpenMessages.contains(text)) return;
    OpenMessages << text;
    AppDialogs().ShowError(activeWindow(), text);
    OpenMessages.removeOne(text);
}

QIcon StartStyle::standardIcon(StandardPixmap pixmap, const QStyleOption* option,
                               const QWidget* widget) const {
    if (Starting && pixmap == SP_ToolBarHorizontalExtensionButton) return {};
    return QProxyStyle::standardIcon(pixmap, option, widget);
}

void StartStyle::Started(QWidget& window) {
    Starting = false;
    // Qt names the menu bar's overflow button so.
    for (auto* button : window.findChildren<QToolButton*>(QStringLiteral("qt_menubar_ext_button")))
        if (button->icon().isNull())
            button->setIcon(standardIcon(SP_ToolBarHorizontalExtensionButton, nullptr,
                                         button->parentWidget()));
}
