// The cashier applicants' spawner with its hiring panel and interview camera, and the store's
// points they walk between, joined to the store scene.
#pragma once

#include "core/Operation.h"
#include "scene/GameScene.h"

namespace Tillwick::Quillfen::AI {
class Cashier;
}

namespace Tillwick::Quillfen {

// The manager and its panel; built with the other managers.
void BuildStaffing(Engine::Runtime& rt, const GameSceneOptions& options, GameScene& scene);
// The routes, offer points and the sleeping point, once the store is there.
void JoinStaffingToStore(GameScene& scene);

// The applicant waiting at an offer point, if any.
AI::Cashier* WaitingApplicant();
// Plays up to `seconds` until an applicant waits at an offer point (null when none came).
AI::Cashier* PlayUntilAnApplicantWaits(Engine::Runtime& rt, double seconds);
// Asks the waiting applicant for its interview, as the action button aimed at it does.
OperationResult InterviewWaitingApplicant();

}  // namespace Tillwick::Quillfen
