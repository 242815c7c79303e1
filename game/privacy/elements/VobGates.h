#pragma once
// The age and parents' gates: a parents' arithmetic task, a digit keypad for the age, twenty age
// buttons and a year-of-birth wheel. They only collect and judge the answer; the script decides
// what follows from their public values.
#include <functional>
#include <memory>
#include <string>

#include "game/privacy/elements/VobEf.h"
#include "runtime/display/TextField.h"

namespace game::privacy {

// The numbers a script gives the gates are held to sane ranges, so that the gates' sums can never
// overflow: an adult age from 0 to kMaxAge years, wrong answers counted and allowed up to kMaxErrors.
inline constexpr int kMaxAge = 150;
inline constexpr int kMaxErrors = 1000;

class VobParentsTask : public VobEf {
public:
    VobParentsTask();
    void dispose() override;
    // 1 the product a x b, 2 the difference l - X = d; any other value keeps the kind. A new task
    // is made at once.
    void setVersion(int v);

    std::shared_ptr<rt::MovieClip> mc;
    int state = -1;
    int result = 0;
    int errorK = 0;
    int errorMax = 2;

    bool setScriptProperty(const std::string& name, const rt::Value& v) override;
    std::optional<rt::Value> scriptProperty(const std::string& name) override;
    rt::DisplayObjectPtr scriptPart(const std::string& name) override;
    bool isControl() const override { return mc != nullptr; }

private:
    void makeTask();
    void answer(rt::Event& e);
    int version_ = 1;
    rt::ListenerId mcListener_ = 0;
};

// The keypad and the age buttons: an entry of at most two digits judged against the age range.
class VobAgeEntry : public VobEf {
public:
    std::shared_ptr<rt::MovieClip> mc;
    int correctValue = 0;
    int yearUser = -1;
    void setAgeAdult(int v);
    void dispose() override;

    bool setScriptProperty(const std::string& name, const rt::Value& v) override;
    std::optional<rt::Value> scriptProperty(const std::string& name) override;
    rt::DisplayObjectPtr scriptPart(const std::string& name) override;
    bool isControl() const override { return mc != nullptr; }

protected:
    explicit VobAgeEntry(std::string artName);
    virtual void setUpArt() = 0;
    void refresh();
    // Labels a key and listens for its presses; false when the art lacks it.
    bool key(const std::string& name, const std::string& label, std::function<void()> onPress);
    std::string entry_;
    bool plusAt18_ = false;

private:
    std::string artName_;
    int ageAdult_ = 18;
    rt::ListenerId addedListener_ = 0;
};

class VobAge9Btn : public VobAgeEntry {
public:
    VobAge9Btn();

protected:
    void setUpArt() override;
};

class VobAge20Btn : public VobAgeEntry {
public:
    VobAge20Btn();

protected:
    void setUpArt() override;
};

class VobScroll : public VobEf {
public:
    static constexpr int DRAG_SENSE = 21;
    static constexpr int BUTTON_SPEED = 3;
    // The full year of the device's local clock; tests put their own year here.
    static std::function<int()> currentYear;

    VobScroll();
    void dispose() override;
    void setAgeAdult(int v);
    int userAge() const { return year_ - yearUser; }

    std::shared_ptr<rt::MovieClip> mc;
    bool yearMoved = false;
    int yearUser = -1;

    bool setScriptProperty(const std::string& name, const rt::Value& v) override;
    std::optional<rt::Value> scriptProperty(const std::string& name) override;
    rt::DisplayObjectPtr scriptPart(const std::string& name) override;
    bool isControl() const override { return mc != nullptr; }

private:
    enum class Mode { None, Drag, DownHeld, UpHeld };
    void setUpArt();
    void frame();
    void step(int s);
    void draw(bool firstView);
    double pointerY() const;

    Mode mode_ = Mode::None;
    double anchor_ = 0, moved_ = 0;
    bool stepped_ = false;
    int year_ = 0;
    int ageAdult_ = 18;
    rt::ListenerId addedListener_ = 0, frameListener_ = 0, pressListener_ = 0, upListener_ = 0,
                   btnUpListener_ = 0, btnDownListener_ = 0;
    rt::DisplayObject* stageForListener_ = nullptr;
};

}  // namespace game::privacy
