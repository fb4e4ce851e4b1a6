// The application object: an exception that escapes an event handler is shown to the user
// and the program carries on.
#pragma once

#include <QApplication>
#include <QProxyStyle>
#include <QStringList>

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The message shown for an escaped exception (for the tests of the window handlers).
    static QString ErrorText(const std::exception& e);

private:
    void ShowOnce(const QString& text);
    QStringList OpenMessages; // messages whose box is open
};

// The style Qt chose, without the menu bar's overflow icon until Started(): Qt reads that icon
// from a picture file, and the first picture read loads every image format plugin, some 2 ms
// of a start that draws no picture from a file. The program gives the icon after the first
// frame.
class StartStyle : public QProxyStyle {
public:
    explicit StartStyle(const QString& key) : QProxyStyle(key) {}

    QIcon standardIcon(StandardPixmap pixmap, const QStyleOption* option,
                       const QWidget* widget) const override;
    // From now on the icon is given, and window's overflow buttons get it.
    void Started(QWidget& window);

private:
    bool Starting = true;
};
