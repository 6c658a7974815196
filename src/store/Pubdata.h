#pragma once

#include "store/StudyState.h"

// Owner of the process-wide shared state.
class Tdm_Pubdata
{
public:
    // Gives the study state its start-up values. The course list address is left as it is.
    void InitPubData();

    StudyState &studyState() { return m_studyState; }
    const StudyState &studyState() const { return m_studyState; }

private:
    StudyState m_studyState;
};
