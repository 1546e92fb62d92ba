// day_map_source.h: DayMapSource, what the village maps (the HUD minimap and the map page)
// read of a running day: its route, the distance walked, the walker's map point and view
// heading, the live fork offer and the meeting log. DirectorMapSource reads them from a
// DayDirector held by handle, so a freed director reads as "no route"; tests and previews
// give a source of their own.
// Contract: queries only, main thread only; every answer is read anew at each call. The route
// pointer is valid until the day changes (callers never keep it across frames).
#pragma once
#include <memory>
#include <vector>

#include "engine/core/handle.h"
#include "game/run/day_director.h"
#include "game/run/day_route.h"

class RunState;

class DayMapSource {
public:
    virtual ~DayMapSource() = default;
    // The day's route; null on straight days, in zen and daily runs, between days, and once
    // the director is gone.
    virtual const DayRoute* route() const = 0;
    virtual double distance() const = 0;  // metres walked along the day
    // The walker's map point (his sideways place included); the zero point without a route.
    virtual MapPoint map_point() const = 0;
    // The yaw the walker looks along: north 0, west +π/2, south π, east −π/2; 0 without a route.
    virtual double view_heading() const = 0;
    // The live fork or junction offer; an empty record when none.
    virtual ForkOffer fork() const = 0;
    virtual std::vector<DayDirector::MetEntry> met_log() const = 0;
    virtual RunState* run() const = 0;
    // The director behind the source, when there is one.
    virtual DayDirector* director() const { return nullptr; }
};

// The source of the game: the day director.
class DirectorMapSource : public DayMapSource {
public:
    explicit DirectorMapSource(DayDirector* director) : director_(director) {}
    static std::shared_ptr<DayMapSource> of(DayDirector* director);

    const DayRoute* route() const override;
    double distance() const override;
    MapPoint map_point() const override;
    double view_heading() const override;
    ForkOffer fork() const override;
    std::vector<DayDirector::MetEntry> met_log() const override;
    RunState* run() const override;
    DayDirector* director() const override { return director_.get(); }

private:
    Handle<DayDirector> director_;
};

// The entries of a fork offer the way the minimap counts them: d, left, right and chosen,
// then called and j when present; 0 for an empty record.
int fork_entry_count(const ForkOffer& offer);
// The yaw of a grid direction: atan2(−dir.x, −dir.y).
double heading_of(GridDir dir);
