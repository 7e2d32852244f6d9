#pragma once

#include "Post/KTMessageTableItem.h"

// The post at the top of its own page: the board's post record, read the same way,
// except that it is never pinned, never a promotion row, and its text is shown whole.
class KTCommentSubjectItem : public KTMessageTableItem {
public:
    static std::shared_ptr<KTCommentSubjectItem> detailModelWithDict(const QJsonValue& dict);
};

using KTCommentSubjectItemPtr = std::shared_ptr<KTCommentSubjectItem>;
