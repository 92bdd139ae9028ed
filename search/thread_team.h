// A team of threads for one job: body(t) runs for t = 0..count-1, t = 0 on the
// calling thread and the others on threads of their own.
#pragma once

#include <functional>

// Returns when every member has returned. The first exception any member throws is
// rethrown once all have ended, so no thread outlives the call. When a thread
// cannot be started, `abandon` is called (it must make the started members end),
// member 0 does not run, and the failure is rethrown once the others have ended.
void run_team(int count, const std::function<void(int)>& body, const std::function<void()>& abandon = {});
