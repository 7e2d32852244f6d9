#pragma once

#include "kit/ui/Image.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

// An item of a navigation bar or a toolbar: an image, a title (plain or done), a
// custom view, or a flexible space. The action runs only while its target lives.
namespace kit {

class BarButtonItem : public QObject {
    Q_OBJECT
public:
    enum Style { StylePlain = 0, StyleBordered = 1, StyleDone = 2 };
    enum SystemItem { SystemItemFlexibleSpace = 5, SystemItemFixedSpace = 6 };

    BarButtonItem(const QString& title, Style style, QObject* target, std::function<void()> action);
    BarButtonItem(const Image& image, Style style, QObject* target, std::function<void()> action);
    template <class T>
    BarButtonItem(const QString& title, Style style, T* target, void (T::*action)())
        : BarButtonItem(title, style, target, memberAction(target, action))
    {
    }
    template <class T>
    BarButtonItem(const Image& image, Style style, T* target, void (T::*action)())
        : BarButtonItem(image, style, target, memberAction(target, action))
    {
    }
    // The item shows this widget as it is and takes ownership of it.
    explicit BarButtonItem(QWidget* customView);
    explicit BarButtonItem(SystemItem item);
    ~BarButtonItem() override;

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    Image image() const { return m_image; }
    void setImage(const Image& image);
    Style style() const { return m_style; }
    QWidget* customView() const { return m_customView; }
    bool isFlexibleSpace() const { return m_system == SystemItemFlexibleSpace; }
    bool isSpace() const { return m_system == SystemItemFlexibleSpace || m_system == SystemItemFixedSpace; }
    double width() const { return m_width; }
    void setWidth(double width);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // Runs the action as a tap on the item does (nothing when disabled or the target is gone).
    void trigger();

signals:
    void changed();

private:
    template <class T>
    static std::function<void()> memberAction(T* target, void (T::*action)())
    {
        return [target, action] { (target->*action)(); };
    }

    QString m_title;
    Image m_image;
    Style m_style = StylePlain;
    int m_system = -1;
    QPointer<QWidget> m_customView;
    QPointer<QObject> m_target;
    bool m_hasTarget = false;
    std::function<void()> m_action;
    double m_width = 0;
    bool m_enabled = true;
    int m_tag = 0;
};

}  // namespace kit
