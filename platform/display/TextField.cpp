/*
 * Keeps plain text, HTML and pango markup in step whichever setter is used, and lays the text out
 * only when a size or the layout is requested.
 */
#include "platform/display/TextField.h"

#include "platform/core/Html.h"
#include "platform/render/TextLayout.h"

namespace platform {

void TextField::setText(const std::string& t) {
    text_ = t;
    html_ = escapeHtml(t, LineBreaks::Br);
    markup_ = TextLayout::escapeMarkup(t);
}

void TextField::setHtmlText(const std::string& html) {
    // Uses the format size at this moment; a later format change does not convert the HTML again.
    auto converted = TextLayout::fromHtml(html, defaultTextFormat.size);
    html_ = html;
    text_ = std::move(converted.plainText);
    markup_ = std::move(converted.markup);
}

std::shared_ptr<const TextLayout> TextField::layout() const {
    TextLayout::Params params{markup_, defaultTextFormat, boxWidth, wordWrap};
    // Comparing parameters lets callers change the public fields directly, with no invalidation
    // call.
    if (!layout_ || !(layout_->params() == params))
        layout_ = std::make_shared<const TextLayout>(std::move(params));
    return layout_;
}

double TextField::textWidth() const {
    return layout()->textWidth();
}
double TextField::textHeight() const {
    return layout()->textHeight();
}
int TextField::numLines() const {
    return layout()->numLines();
}

}  // namespace platform
