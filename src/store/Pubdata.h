#pragma once

#include "store/StudyState.h"

// The process-wide shared state: the study state of the program's one study lane, which owns it
// and outlives this.
class Tdm_Pubdata
{
public:
    explicit Tdm_Pubdata(StudyState &studyState)
        : m_studyState(studyState)
    {
    }

    // Gives the study state its start-up values. The course list address is left as it is.
    void InitPubData();

    StudyState &studyState() { return m_studyState; }
    const StudyState &studyState() const { return m_studyState; }

private:
    StudyState &m_studyState;
};
