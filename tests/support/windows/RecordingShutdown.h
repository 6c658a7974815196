#pragma once

#include "study/SystemShutdown.h"

// Stands in for the computer's shutdown in every test: it only counts the requests.
class RecordingShutdown : public SystemShutdown
{
public:
    bool powerOff() override
    {
        ++requests;
        return answer;
    }

    int requests = 0;
    bool answer = true;
};
