/*
 * Collects the registrars' list functions in a function-local static, so they can register in any
 * start-up order, and calls them on request.
 */
#include "Pages.h"

namespace gallery {

namespace {
QList<std::function<QList<Page>()>>& lists()
{
    static QList<std::function<QList<Page>()>> all;
    return all;
}
}  // namespace

PageRegistrar::PageRegistrar(std::function<QList<Page>()> list)
{
    lists().append(std::move(list));
}

QList<Page> registeredPages()
{
    QList<Page> out;
    for (const auto& list : lists())
        out += list();
    return out;
}

}  // namespace gallery
