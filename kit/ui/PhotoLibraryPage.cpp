/*
 * Builds a simple album page and, separately, the file dialog that picks pictures on the desktop.
 * The page only reports: a tap on its row calls the choose callback and the bar button calls the
 * cancel callback, and neither opens the dialog here. A caller joins the two by calling
 * openFileDialog, which returns at once and delivers the picked files later. Both start from
 * picturesFolder, so the place written on the row is the folder the dialog opens in.
 */
#include "kit/ui/PhotoLibraryPage.h"

#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Control.h"
#include "kit/ui/Font.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationItem.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QStandardPaths>

namespace kit {

namespace {
constexpr double kRowHeight = 60;
constexpr double kInset = 15;

// The file dialog's dates in the application's language: Qt's file model writes them in
// the process's system locale, which a desktop session started without one leaves at "C".
class AppLocaleFileDates : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // Replaces only the displayed text of the date column; other roles and columns pass through,
    // as does everything when the source is not a file system model.
    QVariant data(const QModelIndex& index, int role) const override
    {
        constexpr int kDateColumn = 3;
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || index.column() != kDateColumn || !files)
            return QIdentityProxyModel::data(index, role);
        // The index belongs to this proxy, and the file model understands only its own, hence the
        // mapping.
        return QLocale().toString(files->lastModified(mapToSource(index)), QLocale::ShortFormat);
    }
};

// A row of the album list: the album's name, where it is, and a chevron; grey while held.
class AlbumRow : public Control {
public:
    // The labels leave 20 points beyond the insets for the chevron: in a 320-wide row they end at
    // 285, and the chevron spans 300 to 306.
    AlbumRow(const QRectF& frame, const QString& title, const QString& detail, QWidget* parent)
        : Control(frame, parent)
    {
        setBackgroundColor(Qt::white);
        auto* name = new Label(QRectF(kInset, 10, frame.width() - 2 * kInset - 20, 22), this);
        name->setFont(Font::systemFontOfSize(17));
        name->setText(title);
        auto* place = new Label(QRectF(kInset, 34, frame.width() - 2 * kInset - 20, 16), this);
        place->setFont(Font::systemFontOfSize(13));
        place->setTextColor(QColor(142, 142, 147));
        place->setText(detail);
    }

protected:
    // Highlighting changes only the background, so the held look ends as soon as the highlight
    // does.
    void stateDidChange() override
    {
        setBackgroundColor(isHighlighted() ? QColor(217, 217, 217) : QColor(Qt::white));
    }

    void drawRect(QPainter& painter, const QRectF& rect) override
    {
        Control::drawRect(painter, rect);
        const QRectF b = bounds();
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(QColor(199, 199, 204), 2);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        const double x = b.right() - kInset - 5;
        const double y = b.center().y();
        QPainterPath chevron;
        chevron.moveTo(x, y - 6);
        chevron.lineTo(x + 6, y);
        chevron.lineTo(x, y + 6);
        painter.drawPath(chevron);
        // A half-point line centred a quarter point above the edge fills exactly the last half
        // point of the row, where it is not cut off.
        painter.setPen(QPen(QColor(200, 199, 204), 0.5));
        painter.drawLine(QPointF(kInset, b.bottom() - 0.25), QPointF(b.right(), b.bottom() - 0.25));
    }
};

// The folder as a user reads it: the home folder by its name, what lies in it from "~".
QString shownPath(const QString& folder)
{
    const QString home = QDir::homePath();
    if (folder == home)
        return QStringLiteral("主文件夹");
    // The slash is part of the test so that "/home/user2" is not taken to lie inside "/home/user";
    // "/home/user/Pictures" becomes "~/Pictures".
    if (folder.startsWith(home + QLatin1Char('/')))
        return QStringLiteral("~") + folder.mid(home.size());
    return folder;
}
}  // namespace

// Takes over both callbacks. `choose` must hold a function, since the row's tap calls it without
// checking.
PhotoLibraryPage::PhotoLibraryPage(const QRectF& frame, std::function<void()> choose,
                                   std::function<void()> cancel, QWidget* parent)
    : View(frame, parent)
{
    setBackgroundColor(Qt::white);
    const double w = frame.width();
    m_bar = new NavigationBar(this);
    m_bar->setFrame(QRectF(0, 0, w, NavigationBar::kHeight));
    m_item = new NavigationItem(QStringLiteral("照片"), this);
    m_item->setRightBarButtonItem(
        new BarButtonItem(QStringLiteral("取消"), BarButtonItem::StylePlain, this, std::move(cancel)));
    m_bar->setItems({m_item});

    m_row = new AlbumRow(QRectF(0, contentTop(), w, kRowHeight), QStringLiteral("选择照片"),
                         shownPath(picturesFolder()), this);
    m_row->addAction(
        this, [choose = std::move(choose)](Control*) { choose(); }, ControlEventTouchUpInside);
}

NavigationBar* PhotoLibraryPage::navigationBar() const
{
    return m_bar;
}

double PhotoLibraryPage::contentTop() const
{
    return NavigationBar::kHeight;
}

// The system may name no pictures folder, or one that does not exist on disk, so both are checked
// before falling back to the home folder.
QString PhotoLibraryPage::picturesFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return QDir(pictures).absolutePath();
    return QDir::homePath();
}

// Does not wait for the user: the dialog is shown by open() and the result arrives through
// filesSelected. The returned pointer is good only until the dialog closes, as it then deletes
// itself; a caller that keeps it should hold it weakly.
QFileDialog* PhotoLibraryPage::openFileDialog(QWidget* parent, bool several,
                                              std::function<void(const QStringList&)> chosen)
{
    auto* dialog = new QFileDialog(parent, QStringLiteral("选择照片"), picturesFolder(),
                                   QStringLiteral("图片 (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Either mode reports a list; with `several` off it holds a single file.
    dialog->setFileMode(several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog->setProxyModel(new AppLocaleFileDates(dialog));
    // The dialog is also the connection's context, so the callback is released along with it.
    QObject::connect(dialog, &QFileDialog::filesSelected, dialog,
                     [chosen = std::move(chosen)](const QStringList& files) {
                         if (chosen)
                             chosen(files);
                     });
    dialog->open();
    return dialog;
}

}  // namespace kit
