#pragma once

#include "kit/ui/Control.h"
#include "kit/ui/View.h"

#include <QPointer>
#include <QStringList>
#include <functional>

class QFileDialog;

// The photo library as the pickers show it: a white page under a navigation bar in the
// app's look, titled "照片" with "取消" on its right, and the album to choose from. On the
// desktop the album is the user's pictures folder, opened in the file dialog.
namespace kit {

class NavigationBar;
class NavigationItem;

class PhotoLibraryPage : public View {
    Q_OBJECT
public:
    PhotoLibraryPage(const QRectF& frame, std::function<void()> choose, std::function<void()> cancel,
                     QWidget* parent = nullptr);

    NavigationBar* navigationBar() const;
    // The album's row: a tap chooses from it.
    Control* albumRow() const { return m_row; }
    // Where the page's content starts, under the bar.
    double contentTop() const;

    // Where the photos are: the user's pictures folder, or the home folder without one.
    static QString picturesFolder();
    // The desktop's file dialog for pictures, open over `parent` in the pictures folder;
    // `chosen` hears the files picked (not a cancel).
    static QFileDialog* openFileDialog(QWidget* parent, bool several,
                                       std::function<void(const QStringList&)> chosen);

private:
    QPointer<NavigationBar> m_bar;
    NavigationItem* m_item = nullptr;
    QPointer<Control> m_row;
};

}  // namespace kit
