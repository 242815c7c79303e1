#pragma once
// Drives a headless player from tests and from --input files. Objects are addressed by instance
// path, never by coordinates: names joined by dots, looked up from the root document
// ("main.stepMC.btnPlay"); "stage." starts at the stage (dialogs above the root); a segment "#2"
// is the third child, "name#1" the second child called name.
#include <functional>
#include <map>
#include <string>

#include "runtime/core/Value.h"
#include "runtime/display/DisplayObject.h"
#include "runtime/host/HeadlessHost.h"

namespace rt::host {

class Driver {
public:
    explicit Driver(HeadlessHost& host) : host_(host) {}

    HeadlessHost& host() { return host_; }
    Player& player() { return host_.player(); }

    void runFrames(int n);
    // Runs frames until pred is true (checked before each frame); false when maxFrames ran out.
    bool runUntil(const std::function<bool()>& pred, int maxFrames);
    DisplayObjectPtr find(const std::string& path) const;
    // The object exists, is on the stage and it and its ancestors are visible.
    bool isShown(const std::string& path) const;

    // Pointer down on the object's stage centre, a frame, pointer up, a frame. False (with a debug
    // line) when it is not found or not shown, or when something else would take the press there
    // ("covered by <path>", "covered by the system dialog review"): then nothing is pressed.
    bool tap(const std::string& path);
    // Whether a press at the object's centre would reach it; when not, why (for the debug line).
    bool tappable(const std::string& path, std::string* why = nullptr) const;
    // The instance path of an object as find() reads it ("stage." first when not under the root).
    std::string pathOf(const DisplayObject& obj) const;
    // pathOf, or what it is when it has no path (the root document, the stage).
    std::string describe(const DisplayObject& obj) const;
    // Pointer down and up at a stage point, whatever takes it (a system dialog's button too).
    void tapAt(double x, double y);
    // Pointer down on the object, moves to the stage point over frames, up; a frame after each step.
    // Fails as tap does when the object cannot be pressed.
    bool drag(const std::string& path, Point to, int frames = 10);
    void dragFromTo(Point from, Point to, int frames = 10);
    // Key down and up in one frame.
    void key(unsigned keyCode);
    void pinch(double scale);
    void pan(double dx, double dy);

    std::string dump() const;
    bool snapshot(const std::string& path) { return host_.snapshot(path); }

    // Runs the steps of a JSON input file (a list of one-key objects). Returns false with a
    // debug line at the first step that fails. Paths of snapshot and dump steps are relative to
    // outputDir.
    bool runScript(const Value& steps, const std::string& outputDir = ".");
    // Reads an input file; false with the reason when it is missing, not a file, not JSON or
    // nested deeper than a script can be.
    static bool readScript(const std::string& path, Value& steps, std::string& error);
    static constexpr int kMaxScriptDepth = 16;
    // What lies above the stage at a stage point and takes a press there (a simulated system
    // dialog), as the facility that draws it names it ("the system dialog review"); "" for nothing.
    // Set by that facility; tap, drag, tapAt steps and tappable() refuse a point it covers.
    using CoverAbove = std::function<std::string(Point stagePoint)>;
    static void setCoverAbove(CoverAbove query);
    std::string coveredAbove(Point stagePoint) const;
    // Steps provided by other facilities (tilt, focus, network), by key.
    using StepHandler = std::function<bool(Driver&, const Value& arg)>;
    static void registerStep(const std::string& key, StepHandler handler);

    // The stage centre of what is shown of an object (its visible parts; all of its bounds when
    // nothing of it is drawn).
    static Point centreOf(const DisplayObject& obj);

private:
    bool runStep(const Value& step, const std::string& outputDir, std::string& error);
    HeadlessHost& host_;
};

}  // namespace rt::host
