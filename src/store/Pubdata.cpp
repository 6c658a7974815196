#include "store/Pubdata.h"

void Tdm_Pubdata::InitPubData()
{
    m_studyState.minutesPerCourse = 600;
    m_studyState.finishAction = FinishAction::Stop;
    m_studyState.autoSwitchMode = false;
    m_studyState.courseRow = 0;
    m_studyState.lastProgressText.clear();
}
