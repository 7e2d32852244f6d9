#pragma once

#include "PrivateChat/Common/Custom/EMSearchBar.h"
#include "PrivateChat/Common/Custom/EMSearchDisplayController.h"
#include "PrivateChat/Common/RealtimeSearchUtil.h"

#include <QPointer>
#include <functional>
#include <memory>

// What a people list does with its search bar: the cancel button while editing, a
// realtime search of the list's records by their shown name on every change, the results
// into the display, and cancel clearing the text (the results stay).
class EMSearchOwner : public kit::SearchBarDelegate {
public:
    // `source`: the records now listed, as the search takes them.
    EMSearchOwner(std::function<QVariantList()> source, RealtimeSearchUtil::Selector selector);

    // A bar as the lists make it: placeholder "搜索", grey-green background.
    static EMSearchBar* makeSearchBar(const QRectF& frame);
    // A display over `bar` for `owner`, without separator lines.
    EMSearchDisplayController* makeDisplay(EMSearchBar* bar, kit::ViewController* owner);

    // The text records of type T offer: their showName().
    template <class T>
    static RealtimeSearchUtil::Selector showNameOf()
    {
        return [](const QVariant& object) -> std::optional<QString> {
            if (object.metaType() != QMetaType::fromType<std::shared_ptr<T>>())
                return std::nullopt;
            const auto record = object.value<std::shared_ptr<T>>();
            return record ? std::optional<QString>(record->showName()) : std::nullopt;
        };
    }
    // The records of a list, for the search.
    template <class T>
    static QVariantList variants(const QList<std::shared_ptr<T>>& records)
    {
        QVariantList out;
        out.reserve(records.size());
        for (const auto& record : records)
            out << QVariant::fromValue(record);
        return out;
    }

    bool searchBarShouldBeginEditing(kit::SearchBar* bar) override;
    void searchBar_textDidChange(kit::SearchBar* bar, const QString& searchText) override;
    void searchBarSearchButtonClicked(kit::SearchBar* bar) override;
    void searchBarCancelButtonClicked(kit::SearchBar* bar) override;
    bool searchBarShouldEndEditing(kit::SearchBar*) override { return true; }

private:
    std::function<QVariantList()> m_source;
    RealtimeSearchUtil::Selector m_selector;
    QPointer<EMSearchDisplayController> m_display;
};
