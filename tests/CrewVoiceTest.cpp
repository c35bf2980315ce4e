/*
 * Checks what the crew voice says, and when, by setting the recorder's inputs, calling the voice's
 * event functions and advancing it step by step. Some events speak in the call itself, others are
 * only noted and come out in the next step, so the exact number of steps is part of many
 * expectations. The fixture builds a new harness for each test, which resets the voice before and
 * after; tests that loop over cases call Reset themselves.
 */
#include <gtest/gtest.h>

#include "engine/language/LanguageIds.h"
#include "tests/CrewSpeechRecorder.h"

namespace {
using S = SpeechId;

class CrewVoiceTest : public ::testing::Test {
 protected:
  CrewHarness h;
  CrewSpeechRecorder& r = h.rec;
};

TEST_F(CrewVoiceTest, ThirdDamageSaysDestroyedFourthDamagedAgain) {
  for (int event = 1; event <= 4; ++event) {
    // Only the log is cleared, not the queue: each event must be announced even while the call
    // from the one before is still playing.
    r.heard.clear();
    CrewVoice::NoteDamage();
    r.Step();
    EXPECT_EQ(r.Count(S::LandingGearDestroyed), event == 3 ? 1 : 0) << "event " << event;
    EXPECT_EQ(r.Count(S::LandingGearDamaged), event == 3 ? 0 : 1) << "event " << event;
  }
}

TEST_F(CrewVoiceTest, DamageNearTheDestinationInTransitAsksForAnEmergencyLandingOnce) {
  // With stage 2 and the site 200 m away, two damage events give a single emergency call, and the
  // milder wheel call must stay out.
  r.stage = 2;
  r.toSite = 200.0;
  CrewVoice::NoteDamage();
  r.Step();
  CrewVoice::NoteDamage();
  r.Step(3);
  EXPECT_EQ(r.Count(S::EmergencyLandingRequired), 1);
  EXPECT_EQ(r.Count(S::WheelsDamaged), 0);
}

TEST_F(CrewVoiceTest, OverTorqueWarnsOnTheSixtiethStepOncePerEpisode) {
  r.flight.totalTorque = 100.0;
  // The call is due on the 60th step in a row at 100 or more, so 59 steps must pass in silence.
  r.Step(59);
  EXPECT_EQ(r.Count(S::WarningOverTorque), 0);
  r.Step();
  EXPECT_EQ(r.Count(S::WarningOverTorque), 1);
  r.Step(200);
  EXPECT_EQ(r.Count(S::WarningOverTorque), 1) << "staying there says nothing more";
  // One step at 99.9 ends the episode and starts the count again from zero: another 59 silent
  // steps, then the second call on the 60th.
  r.flight.totalTorque = 99.9;
  r.Step();
  r.flight.totalTorque = 120.0;
  r.Step(59);
  EXPECT_EQ(r.Count(S::WarningOverTorque), 1);
  r.Step();
  EXPECT_EQ(r.Count(S::WarningOverTorque), 2);
}

TEST_F(CrewVoiceTest, GroundStartHearsTheStartUpCallsAndAnAirStartNone) {
  for (int32_t start : {0, 1, 2}) {
    // Flags and inputs are set by hand, but what the voice remembers from the previous start has
    // to be wiped here.
    CrewVoice::Reset();
    r.heard.clear();
    gFlightFlags.startPosition = start;
    r.missionTime = 2.0;
    r.flight.gasGeneratorSpeed[0] = r.flight.gasGeneratorSpeed[1] = 80.0;
    r.flight.rotorRpm = 320.0;
    r.Step(5);
    const int calls = r.Count(S::AllSystemsOk) + r.Count(S::ActivateEngineStartupProcedure) +
                      r.Count(S::EnginesRunning) + r.Count(S::ReadyForTakeoff);
    EXPECT_EQ(calls, start == 0 ? 4 : 0) << "start " << start;
    // Four calls of 3 steps each need 12 steps and only 5 have run, so the rest of the queue is
    // emptied before asking. After an air start the answer is true although nothing was said.
    r.PlayAll();
    EXPECT_TRUE(CrewVoice::ReadyForTakeoffGiven()) << "start " << start;
  }
}

TEST_F(CrewVoiceTest, HoldChangesAreHeardOnlyInRealisticPhysics) {
  for (int32_t mode : {0, 1}) {
    CrewVoice::Reset();
    r.heard.clear();
    gFlightFlags.physicsMode = mode;
    r.flight.hoverHold = 0;
    r.flight.altitudeHold = 0;
    r.Step();  // the first state is taken silently
    r.flight.hoverHold = 1;
    r.Step();
    r.flight.altitudeHold = 1;
    r.Step();
    r.flight.hoverHold = 0;  // the altitude hold is on: silent
    r.Step();
    // In mode 1 the two switch-on calls make 2; a spoken hover release under altitude hold would
    // make it 3.
    const int heard = r.Count(S::HoverModeOn) + r.Count(S::AutopilotOn) + r.Count(S::HoverModeOff);
    EXPECT_EQ(heard, mode == 1 ? 2 : 0) << "mode " << mode;
  }
}

TEST_F(CrewVoiceTest, FlightControlChangesGoToTheConsoleAndSpeech) {
  // A step with everything off comes first, so the next one sees real changes from off to on.
  r.Step();
  r.flight.sas = 1;
  r.flight.deckLockSwitch = 1;
  r.Step();
  r.flight.deckLockEngaged = 1;
  r.Step();
  r.flight.deckLockEngaged = 0;  // releasing says nothing
  r.Step();
  EXPECT_EQ(r.Count(S::AfcsOn), 1);
  EXPECT_EQ(r.Count(S::TalonArmed), 1);
  EXPECT_EQ(r.Count(S::TalonEngaged), 1);
  EXPECT_EQ(r.console, (std::vector<int>{TXT_AFCSOn, TXT_TalonArmed, TXT_TalonEngaged}));
}

TEST_F(CrewVoiceTest, ChecklistRunsOnlyWithin300MetresOnceAndAgainAfterTheDoorCloses) {
  r.type = 11;  // RescueSwimmer
  r.door = 1.0;
  // The door has two sides, the opening the voice reads as an input and the event that announces
  // it; the test keeps both in agreement.
  CrewVoice::SayDoorOpen();
  r.toVictim = 350.0;
  r.Step(10);
  EXPECT_EQ(r.Count(S::HotMicCheck), 0);
  r.toVictim = 250.0;
  r.Step(10);
  EXPECT_EQ(r.Count(S::HotMicCheck), 1);
  const std::vector<S> order = {S::RequestHoistPower, S::HotMicCheck,
                                S::RccFreefallOrSlingDeployment, S::GoOnHotMic,
                                S::CheckSwimmer, S::OnHotMic, S::CheckingSwimmer,
                                S::SwimmerReady};
  std::vector<S> checklist;
  // Keeps the order in which the ids were heard and any repeats, so one comparison proves both the
  // sequence and that each came once.
  for (S id : r.heard)
    if (std::find(order.begin(), order.end(), id) != order.end()) checklist.push_back(id);
  EXPECT_EQ(checklist, order);
  r.Step(100);
  EXPECT_EQ(r.Count(S::HotMicCheck), 1) << "once per open door";
  r.door = 0.0;
  CrewVoice::SayDoorClosed();
  EXPECT_FALSE(r.Pending(S::SwimmerReady)) << "closing cancels what is queued";
  r.door = 1.0;
  CrewVoice::SayDoorOpen();
  // The victim is still at 250 m, so the first step after reopening is enough to start the
  // checklist over.
  r.Step();
  EXPECT_EQ(r.Count(S::HotMicCheck), 2);
}

TEST_F(CrewVoiceTest, EachReadySignalTurnsTrueOnlyWhenItsIdIsNoLongerPending) {
  struct Case {
    int32_t type;
    int32_t heliVictims;
    S id;
    bool (*given)();
  };
  // Mission type and victims aboard choose the id to wait for: type 9 gives the basket check with
  // one victim aboard and the equipment check with none.
  const Case cases[] = {
      {11, 0, S::CheckingSwimmer, CrewVoice::SwimmerReadyGiven},
      {1, 0, S::StretcherReady, CrewVoice::StretcherReadyGiven},
      {9, 1, S::CheckingBasket, CrewVoice::RescueDeviceReadyGiven},
      {9, 0, S::CheckingEquipment, CrewVoice::EquipmentReadyGiven},
  };
  for (const Case& c : cases) {
    CrewVoice::Reset();
    r.queue.clear();
    r.type = c.type;
    r.heliVictims = c.heliVictims;
    // Both distances lie inside the 300 m limit, so the checklist starts whichever of them a type
    // goes by.
    r.toVictim = r.toTask = 100.0;
    EXPECT_FALSE(c.given()) << "type " << c.type << ": before the checklist";
    CrewVoice::SayDoorOpen();
    r.Step();
    ASSERT_TRUE(r.Pending(c.id)) << "type " << c.type;
    // Only the channel advances here, not the voice, so the signal has to follow the queue itself.
    // The assertion above makes sure the loop runs at least once.
    while (r.Pending(c.id)) {
      EXPECT_FALSE(c.given()) << "type " << c.type;
      r.Tick();
    }
    EXPECT_TRUE(c.given()) << "type " << c.type;
  }
}

TEST_F(CrewVoiceTest, ReadyForTakeoffIsGivenOnlyOnceItHasBeenPlayed) {
  EXPECT_FALSE(CrewVoice::ReadyForTakeoffGiven()) << "never queued";
  r.flight.rotorRpm = 300.0;
  // After this step the call is queued but not finished, the case between never queued and played.
  r.Step();
  EXPECT_FALSE(CrewVoice::ReadyForTakeoffGiven());
  r.PlayAll();
  EXPECT_TRUE(CrewVoice::ReadyForTakeoffGiven());
}

TEST_F(CrewVoiceTest, OutsideDoorAndBelowAircraftComeOncePerLowering) {
  r.type = 8;
  for (int lowering = 1; lowering <= 2; ++lowering) {
    CrewVoice::SayBoomingOut(1);
    // Steps of 0.25 are exact in binary, so both loops hit their end values 12 and 0 precisely.
    for (double len = 0.0; len <= 12.0; len += 0.25) CrewVoice::SayBelowAircraft(1, 0, len);
    for (double len = 12.0; len >= 0.0; len -= 0.25) CrewVoice::SayBelowAircraft(1, 0, len);
    EXPECT_EQ(r.Count(S::BasketOutsideDoor), lowering);
    // Down through 3..5 m and back up through it: the cable leaves the band
    // in between, so it is said going down and coming up.
    EXPECT_EQ(r.Count(S::BasketBelowAircraft), 2 * lowering);
  }
  EXPECT_EQ(r.Count(S::BasketBoomingOut), 2);
}

TEST_F(CrewVoiceTest, NoOutsideDoorCallWhileTheBoomIsIn) {
  r.type = 8;
  // With the boom at 0.5 the call is withheld without being used up: once the boom reads 0 the
  // same length gives it, and 2.6 does not repeat it.
  r.boom = 0.5;
  CrewVoice::SayBoomingOut(2);
  CrewVoice::SayBelowAircraft(2, 0, 2.5);
  EXPECT_EQ(r.Count(S::SlingOutsideDoor), 0);
  r.boom = 0.0;
  CrewVoice::SayBelowAircraft(2, 0, 2.5);
  CrewVoice::SayBelowAircraft(2, 0, 2.6);
  EXPECT_EQ(r.Count(S::SlingOutsideDoor), 1);
}

TEST_F(CrewVoiceTest, NothingIsHeardAfterMissionCompleted) {
  CrewVoice::SayMissionCompleted();
  // The size is taken after the completion call, so anything later shows up as growth; the 100
  // steps are well past the 60 that over-torque needs.
  const size_t after = r.heard.size();
  CrewVoice::NoteDamage();
  r.flight.totalTorque = 150.0;
  r.Step(100);
  CrewVoice::SayTouchdown();
  CrewVoice::SayHullCollision();
  EXPECT_EQ(r.heard.size(), after);
  EXPECT_EQ(r.heard.back(), S::MissionCompleted);
}

TEST_F(CrewVoiceTest, MissionRecordedIsHeardOnADisabledChannelWhichStaysDisabled) {
  CrewVoice::SayMissionTerminated();
  // The recorder drops whatever arrives while disabled, so being counted means the channel was
  // switched on for this call and then off again.
  CrewVoice::SayMissionRecorded();
  EXPECT_EQ(r.Count(S::MissionRecordedInPilotsLog), 1);
  EXPECT_FALSE(r.enabled);
}

TEST_F(CrewVoiceTest, SwimmerHealthFailsTheMissionOnceAndWarnsOnce) {
  // Four falling values, two above zero and two at or below it, give one warning and one death
  // call between them.
  CrewVoice::CheckSwimmerHealth(14.0);
  CrewVoice::CheckSwimmerHealth(10.0);
  CrewVoice::CheckSwimmerHealth(0.0);
  CrewVoice::CheckSwimmerHealth(-1.0);
  EXPECT_EQ(r.Count(S::SwimmerInTrouble), 1);
  EXPECT_EQ(r.Count(S::RescueDiverDead), 1);
  EXPECT_EQ(r.stageSet, 6);
}

TEST_F(CrewVoiceTest, DeliveriesAreCountedAndSaidInTheStep) {
  CrewVoice::NoteDelivered(1);
  r.Step();
  // Two deliveries before a single step come out as one plural call, and the empty step after it
  // adds nothing.
  CrewVoice::NoteDelivered(1);
  CrewVoice::NoteDelivered(1);
  r.Step();
  r.Step();
  EXPECT_EQ(r.Count(S::PassengerDelivered), 1);
  EXPECT_EQ(r.Count(S::PassengersDelivered), 1);
}

// A first mission that leaves every value that used to survive set; the
// second mission must behave like a fresh one.
TEST_F(CrewVoiceTest, ANewMissionStartBehavesLikeTheFirst) {
  // Returns a copy of the log. It clears the log and queue but not the enabled flag, so the second
  // run is heard only if Reset leaves the channel on.
  auto run = [&] {
    r.heard.clear();
    r.queue.clear();
    r.flight.totalTorque = 110.0;
    r.Step(60);
    CrewVoice::NoteDamage();
    r.Step();
    CrewVoice::SayTouchdown();
    CrewVoice::SayHullCollision();
    return r.heard;
  };
  const std::vector<S> first = run();
  // Leave everything set: destroyed, over-torque counter mid-episode.
  CrewVoice::SayHelicopterDestroyed();
  CrewVoice::MarkDestroyed();
  r.Step(30);
  CrewVoice::SayMissionFailed();
  CrewVoice::Reset();
  // The flight data belongs to the recorder, not to the voice, so Reset does not restore it.
  r.flight = FlightModelOutput{};
  const std::vector<S> second = run();
  EXPECT_EQ(first, second);
  // run() cleared the log at its start, so these counts cover the second mission alone.
  EXPECT_EQ(r.Count(S::LandingGearDamaged), 1) << "a damage call-out after an earlier crash";
  EXPECT_EQ(r.Count(S::WarningOverTorque), 1);
}
}  // namespace
