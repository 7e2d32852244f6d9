#pragma once

#include <QColor>
#include <QFont>
#include "kit/ui/Image.h"

#include <QObject>
#include <QString>
#include <optional>

// One tab of a tab bar: title, image, selected image, badge, and the title's font and
// colour per state.
namespace kit {

class TabBarItem : public QObject {
    Q_OBJECT
public:
    enum State { StateNormal = 0, StateSelected = 4 };
    struct TextAttributes {
        std::optional<QFont> font;
        std::optional<QColor> color;
    };

    explicit TabBarItem(QObject* parent = nullptr);
    TabBarItem(const QString& title, const Image& image, const Image& selectedImage, QObject* parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    bool hasOwnTitle() const { return m_ownTitle; }
    // The controller's title shows until the item is given one of its own.
    void setTitleFromController(const QString& title);

    Image image() const { return m_image; }
    void setImage(const Image& image);
    // Null: the normal image shows when selected too.
    Image selectedImage() const { return m_selectedImage; }
    void setSelectedImage(const Image& image);

    // Empty: no badge. The text is the app's ("3", "99+").
    QString badgeValue() const { return m_badge; }
    void setBadgeValue(const QString& value);

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    void setTitleTextAttributes(const TextAttributes& attributes, State state);
    TextAttributes titleTextAttributes(State state) const;

signals:
    void changed();

private:
    QString m_title;
    bool m_ownTitle = false;
    Image m_image;
    Image m_selectedImage;
    QString m_badge;
    int m_tag = 0;
    bool m_enabled = true;
    TextAttributes m_normal;
    TextAttributes m_selected;
};

}  // namespace kit
