#pragma once

#include "kit/ui/View.h"

#include <QPointer>

// One row of a table view: a content view with the standard text label, detail label
// and image view (made on first use), a selection look, an accessory at the right
// edge and a separator line. A table gives cells with a reuse identifier back to its
// pool when they scroll away; prepareForReuse clears what a previous row showed.
namespace kit {

class Label;
class ImageView;

class TableViewCell : public View {
    Q_OBJECT
public:
    enum Style { StyleDefault, StyleValue1, StyleValue2, StyleSubtitle };
    enum SelectionStyle { SelectionStyleNone, SelectionStyleBlue, SelectionStyleGray, SelectionStyleDefault };
    enum AccessoryType {
        AccessoryNone,
        AccessoryDisclosureIndicator,
        AccessoryDetailDisclosureButton,
        AccessoryCheckmark
    };
    enum EditingStyle { EditingStyleNone, EditingStyleDelete, EditingStyleInsert };

    explicit TableViewCell(Style style = StyleDefault, const QString& reuseIdentifier = {},
                           QWidget* parent = nullptr);
    ~TableViewCell() override;

    Style style() const { return m_style; }
    QString reuseIdentifier() const { return m_reuseIdentifier; }
    void setReuseIdentifier(const QString& id) { m_reuseIdentifier = id; }

    // Subviews of the row go here (or on the cell itself).
    View* contentView() const { return m_contentView; }
    Label* textLabel();
    // Null in the default style, which has no detail text.
    Label* detailTextLabel();
    ImageView* imageView();

    SelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(SelectionStyle style);
    QWidget* backgroundView() const { return m_backgroundView; }
    void setBackgroundView(QWidget* view);
    // Shown under the content while selected or highlighted; a plain grey by default.
    QWidget* selectedBackgroundView();
    void setSelectedBackgroundView(QWidget* view);

    AccessoryType accessoryType() const { return m_accessoryType; }
    void setAccessoryType(AccessoryType type);
    QWidget* accessoryView() const { return m_accessoryView; }
    void setAccessoryView(QWidget* view);

    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected, bool animated);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted, bool animated);

    bool isEditing() const { return m_editing; }
    virtual void setEditing(bool editing, bool animated);
    EditingStyle editingStyle() const { return m_editingStyle; }
    // Set by a table in edit mode that ticks rows: the content moves right of a round
    // check, filled with a tick while the row is selected.
    bool showsEditingCheck() const { return m_showsEditingCheck; }
    void setShowsEditingCheck(bool shows);
    static constexpr double kEditingCheckWidth = 38;
    void setEditingStyle(EditingStyle style) { m_editingStyle = style; }

    // Before a dequeued cell is handed out again: clears the texts, the image and the
    // selection. Subclasses clear their own content and call this.
    virtual void prepareForReuse();

    // Places the content view, the standard subviews, the accessory and the separator.
    void layoutSubviews() override;

    // Set by the table.
    void setSeparator(bool visible, const QColor& color);
    bool hasSeparator() const;

protected:
    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    void updateSelectionLook();
    double accessoryWidth() const;

    Style m_style;
    QString m_reuseIdentifier;
    View* m_contentView;
    View* m_separator;
    Label* m_textLabel = nullptr;
    Label* m_detailLabel = nullptr;
    ImageView* m_imageView = nullptr;
    SelectionStyle m_selectionStyle = SelectionStyleDefault;
    QPointer<QWidget> m_backgroundView;
    QPointer<QWidget> m_selectedBackgroundView;
    AccessoryType m_accessoryType = AccessoryNone;
    QPointer<QWidget> m_accessoryView;
    EditingStyle m_editingStyle = EditingStyleDelete;
    bool m_selected = false;
    bool m_highlighted = false;
    bool m_editing = false;
    bool m_showsEditingCheck = false;
};

}  // namespace kit
