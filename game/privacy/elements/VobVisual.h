/*
 * Declares four popup elements over the shared VobEf base, which scripts reach by name through
 * setScriptProperty, scriptProperty and scriptPart. Each element owns its display object or its
 * sub-elements through shared pointers and overrides dispose. The types nest both ways: a button
 * is made of a VobPicture and a VobText, and a text may itself hold one button. Values that may be
 * left unset are kept as optionals, so that "not set" stays distinct from any real value.
 */
#pragma once
// The visible body of the popups: texts with at most one pressable link, pictures and vector
// shapes of the popup art, and buttons (a picture with a centred text).
#include <memory>
#include <optional>
#include <string>

#include "game/privacy/elements/VobEf.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/TextField.h"

namespace game::privacy {

// Needed ahead of VobText because the two classes point at each other; a shared_ptr member is
// content with the bare declaration.
class VobButton;

class VobText : public VobEf {
public:
    // Text sizes a script gives are kept from 1 to this.
    static constexpr int kMaxTextSize = 400;
    VobText();
    void dispose() override;

    void setText(const std::string& text);
    void setTextSize(int size);
    // 0 means that no size was set; the stored optional itself stays empty.
    int textSize() const { return size_.value_or(0); }
    void setFont(const std::string& font);
    void setAlign(const std::string& align);
    void setColor(const std::string& colour);
    void setTextColor(std::uint32_t colour);

    // Hands out shared ownership: a caller that keeps the pointer keeps the field alive even after
    // the element has let go of it.
    std::shared_ptr<rt::TextField> tf() const { return tf_; }
    std::shared_ptr<VobButton> btn() const { return btn_; }
    bool runsCommandsOnPress() const override;
    bool isControl() const override;

    bool setScriptProperty(const std::string& name, const rt::Value& v) override;
    std::optional<rt::Value> scriptProperty(const std::string& name) override;
    rt::DisplayObjectPtr scriptPart(const std::string& name) override;

private:
    // Gives the whole text the element's format (only the values that were set).
    void applyFormat();
    rt::TextFormat overlay(rt::TextFormat f) const;

    std::shared_ptr<rt::TextField> tf_;
    std::shared_ptr<VobButton> btn_;
    std::optional<int> size_;
    std::optional<std::string> font_, align_, color_;
    std::string text_;
};

class VobPicture : public VobEf {
public:
    VobPicture();
    void dispose() override;
    void setDefPic(const std::string& name);
    void setColor(const std::string& colour);
    void setPicWidth(double w);
    void setPicHeight(double h);
    std::shared_ptr<rt::Bitmap> bmp() const { return bmp_; }

    bool setScriptProperty(const std::string& name, const rt::Value& v) override;
    std::optional<rt::Value> scriptProperty(const std::string& name) override;
    rt::DisplayObjectPtr scriptPart(const std::string& name) override;

private:
    void applySize();
    std::shared_ptr<rt::Bitmap> bmp_;
    // Width and height are set by separate calls, so one may hold a value while the other is still
    // empty.
    std::optional<double> w_, h_;
};

class VobVector : public VobEf {
public:
    VobVector();
    void dispose() override;
    void setDefPic(const std::string& name);
    rt::DisplayObjectPtr mc() const { return mc_; }

    bool setScriptProperty(const std::string& name, const rt::Value& v) override;
    std::optional<rt::Value> scriptProperty(const std::string& name) override;
    rt::DisplayObjectPtr scriptPart(const std::string& name) override;

private:
    void applySize();
    rt::DisplayObjectPtr mc_;
    std::optional<double> w_, h_;
};

class VobButton : public VobEf {
public:
    static constexpr int DFL_SIZE = 36;
    int adt = 10;

    VobButton();
    void dispose() override;
    void setTextSize(int size);
    std::shared_ptr<VobPicture> bg() const { return bg_; }
    std::shared_ptr<VobText> txt() const { return txt_; }

    bool setScriptProperty(const std::string& name, const rt::Value& v) override;
    rt::DisplayObjectPtr scriptPart(const std::string& name) override;
    // A fixed answer, while VobText has a body of its own for the same question.
    bool isControl() const override { return true; }

private:
    std::shared_ptr<VobPicture> bg_;
    std::shared_ptr<VobText> txt_;
};

}  // namespace game::privacy
