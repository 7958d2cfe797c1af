#include "platform/display/TextField.h"

#include "platform/render/TextLayout.h"

namespace platform {

namespace {

// The text as html: markup characters escaped, line breaks as <br>.
std::string plainToHtml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '\r':
                if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
                out += "<br>";
                break;
            case '\n':
                out += "<br>";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

void TextField::setText(const std::string& t) {
    text_ = t;
    html_ = plainToHtml(t);
    markup_ = TextLayout::escapeMarkup(t);
}

void TextField::setHtmlText(const std::string& html) {
    auto converted = TextLayout::fromHtml(html, defaultTextFormat.size);
    html_ = html;
    text_ = std::move(converted.plainText);
    markup_ = std::move(converted.markup);
}

std::shared_ptr<const TextLayout> TextField::layout() const {
    TextLayout::Params params{markup_, defaultTextFormat, boxWidth, wordWrap};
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
