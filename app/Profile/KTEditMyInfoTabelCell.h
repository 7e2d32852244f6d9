#pragma once

#include "kit/ui/Forward.h"
#include "kit/ui/TableViewCell.h"

#include <QList>
#include <QStringList>

// A row of the personal page and the profile editor: a grey title on the left and a value
// after it, placed on every layout pass. The see-more look widens the title; the activity
// look centres it and follows it with up to four small photos of the user's recent posts.
// A reused cell starts plain again: a row shows only the look it is configured for.
class KTEditMyInfoTabelCell : public kit::TableViewCell {
    Q_OBJECT
public:
    static constexpr int kMaxThumbnails = 4;

    explicit KTEditMyInfoTabelCell(Style style = StyleValue1, const QString& reuseIdentifier = {},
                                   QWidget* parent = nullptr);

    bool isIndividualTrends() const { return m_isIndividualTrends; }
    void setIsIndividualTrends(bool on);
    bool isSearchMoreCell() const { return m_isSearchMoreCell; }
    void setIsSearchMoreCell(bool on);
    const QStringList& imglist() const { return m_imglist; }
    // Also starts a new, empty list of shown thumbnails.
    void setImglist(const QStringList& list);

    kit::ImageView* imageViewAt(int index);
    // The thumbnails on show, in order.
    const QList<kit::ImageView*>& imageViewArray() const { return m_imageViewArray; }

    // Title width for a look at the current screen width.
    static double titleWidth(bool searchMore);

    void prepareForReuse() override;
    void layoutSubviews() override;

private:
    void addImageViewsWithImageArray(const QStringList& list);

    bool m_isIndividualTrends = false;
    bool m_isSearchMoreCell = false;
    QStringList m_imglist;
    kit::ImageView* m_imageViews[kMaxThumbnails] = {};
    QList<kit::ImageView*> m_imageViewArray;
    QString m_loadedURLs[kMaxThumbnails];
};
