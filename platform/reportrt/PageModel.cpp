// Small helpers of the page model.
#include "platform/reportrt/PageModel.h"

namespace platform::reportrt {

QStringList Page::textList() const
{
    QStringList list;
    list.reserve(static_cast<qsizetype>(texts.size()));
    for (const TextItem& t : texts)
        list << text(t).toString();
    return list;
}

// The item's start is read before the text is appended: with 10 characters in the buffer, a
// 5-character text gets start 10, length 5. The returned reference holds only until the next call,
// which may move the vector's storage.
TextItem& Page::addText(QStringView text)
{
    TextItem item;
    item.start = static_cast<std::uint32_t>(chars.size());
    item.length = static_cast<std::uint32_t>(text.size());
    chars += text;
    texts.push_back(item);
    return texts.back();
}

QPageLayout PageModel::pageLayout() const
{
    return QPageLayout(pageSize, orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

}  // namespace platform::reportrt
