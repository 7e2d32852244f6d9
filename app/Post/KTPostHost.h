#pragma once

#include "Post/KTMessageTableItem.h"
#include "kit/ui/Forward.h"

#include <QString>
#include <algorithm>

// What a screen that lists posts gives the actions on them: where their notices show, how
// it shows a post again after an action changed it, how it drops a deleted one, and how it
// opens the pages behind a post. The actions reach their screen only through this.
class KTPostHost {
public:
    virtual ~KTPostHost() = default;

    // Where toasts and notice boxes about a post show.
    virtual kit::View* postNoticeView() = 0;
    // The post the screen holds under this id now; nullptr once a reload or a deletion took it.
    virtual KTMessageTableItemPtr postWithID(const QString& postID) = 0;
    // An action changed `post` (a like, a favourite, a follow): its row shows it again.
    virtual void reloadPost(const KTMessageTableItemPtr& post) = 0;
    // The server deleted the post: the screen drops it, by id.
    virtual void removePost(const QString& postID) = 0;
    // Pushes a page a post opens (released when there is nowhere to push it).
    virtual void pushScreen(kit::ViewController* screen, bool animated) = 0;
    // The comment button: true when the screen takes the comment itself (the post's own
    // page opens its reply box); otherwise the post's page opens.
    virtual bool commentHere(const KTMessageTableItemPtr& post)
    {
        Q_UNUSED(post);
        return false;
    }

    // The post of `posts` with this id, for postWithID.
    template <class Posts>
    static KTMessageTableItemPtr findPost(const Posts& posts, const QString& postID)
    {
        const auto it = std::find_if(posts.cbegin(), posts.cend(),
                                     [&postID](const auto& post) { return post->postID() == postID; });
        return it == posts.cend() ? nullptr : KTMessageTableItemPtr(*it);
    }
};
