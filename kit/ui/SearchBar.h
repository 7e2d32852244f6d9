#pragma once

#include "kit/ui/Button.h"
#include "kit/ui/TextField.h"
#include "kit/ui/View.h"
#include "kit/ui/WeakDelegate.h"

#include <QPointer>

// A search bar: a background, a rounded text field and, when asked for, a cancel button,
// each a direct subview of the bar of its own class, so that an app may take one away or
// restyle it.
namespace kit {

class SearchBar;

class SearchBarDelegate {
public:
    virtual ~SearchBarDelegate() = default;
    virtual bool searchBarShouldBeginEditing(SearchBar*) { return true; }
    virtual void searchBar_textDidChange(SearchBar*, const QString& searchText) { Q_UNUSED(searchText); }
    virtual void searchBarSearchButtonClicked(SearchBar*) {}
    virtual void searchBarCancelButtonClicked(SearchBar*) {}
    virtual bool searchBarShouldEndEditing(SearchBar*) { return true; }
};

// The bar's background (the grey behind the field).
class SearchBarBackground : public View {
    Q_OBJECT
public:
    using View::View;
};

// The bar's text field.
class SearchBarTextField : public TextField {
    Q_OBJECT
public:
    using TextField::TextField;
};

class SearchBar : public View, private TextFieldDelegate {
    Q_OBJECT
public:
    explicit SearchBar(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    SearchBarDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(SearchBarDelegate* delegate) { m_delegate = delegate; }

    QString text() const;
    // Setting the text from code tells the delegate, as typing does.
    void setText(const QString& text);
    QString placeholder() const { return m_field ? m_field->placeholder() : QString(); }
    void setPlaceholder(const QString& placeholder);
    bool showsCancelButton() const { return m_showsCancel; }
    void setShowsCancelButton(bool shows, bool animated = false);

    // The parts, while the bar holds them.
    SearchBarTextField* textField() const { return m_field; }
    Button* cancelButton() const { return m_cancel; }

    bool becomeFirstResponder();
    bool resignFirstResponder();

private:
    bool textFieldShouldBeginEditing(TextField*) override;
    bool textFieldShouldEndEditing(TextField*) override;
    bool textFieldShouldReturn(TextField*) override;
    void textChanged();
    void cancelTapped();

    WeakDelegate<SearchBarDelegate> m_delegate;
    QPointer<SearchBarBackground> m_background;
    QPointer<SearchBarTextField> m_field;
    QPointer<Button> m_cancel;
    bool m_showsCancel = false;
};

}  // namespace kit
