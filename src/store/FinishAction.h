#pragma once

#include <cstdint>
#include <optional>

// What comes when the automatic run has found no chosen course left, or a queue has studied its
// last student: idling stops, the program closes, or the computer is powered off.
//
// The numbers are what the store keeps (tables keptrun and keptqueue) and the entries of the
// choice in the course dialog and the queue's dialog, in this order; a record written by any
// version reads back as the same action, so they never change.
enum class FinishAction : std::int32_t {
    Stop = 0,
    CloseProgram = 1,
    PowerOff = 2,
};

// The number the store keeps for the action, which is also its entry in the dialogs' choice.
constexpr int finishActionNumber(FinishAction action)
{
    return static_cast<int>(action);
}

// The action a stored number or a dialog's entry stands for; none for a number no action has.
constexpr std::optional<FinishAction> finishActionFromNumber(int number)
{
    switch (number) {
    case finishActionNumber(FinishAction::Stop):
        return FinishAction::Stop;
    case finishActionNumber(FinishAction::CloseProgram):
        return FinishAction::CloseProgram;
    case finishActionNumber(FinishAction::PowerOff):
        return FinishAction::PowerOff;
    default:
        return std::nullopt;
    }
}
