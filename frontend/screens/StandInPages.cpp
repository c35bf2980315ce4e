/*
 * Builds a simple page from the backdrop, a headline and whatever buttons the subclass adds, and
 * runs the Frame hook only while the page's panel is active. A menu-tree page starts hidden and
 * waits for a page switch.
 */
#include "frontend/screens/StandInPages.h"

#include "engine/language/Language.h"
#include "frontend/FrontEndState.h"
#include "frontend/MenuManifest.h"
#include "frontend/widgets/Painters.h"

int StandInPage::Build() {
  FrontEndState& fe = *context_;
  Element* headline =
      MakeElement(LoadImage(headline_), fe.keyedPainter, fe.idleBehaviour,
                  gLanguage.HeadlinePos(headlineX_), gLanguage.HeadlinePos(headlineY_));
  panel_.Add(fe.backdropElement);
  panel_.Add(headline);
  AddButtons();
  panel_.Add(fe.cursorElement);
  if (InMenuTree()) {
    panel_.SetActive(false);
    if (fe.rootPanel) fe.rootPanel->Add(&panel_);
  }
  return 1;
}

int StandInPage::Update() {
  if (panel_.IsActive()) {
    if (context_->screenEntered) context_->screenEntered = 0;
    Frame();
  }
  // Outside the test above, since a child page can be shown while this one is hidden.
  UpdateChildren();
  return 1;
}

void StandInPage::AddBackButton() {
  Behaviour* back = MakeAction<GoToScreenAction>(parentPanel_, &panel_, context_);
  panel_.Add(MakeButton("FRONTEND\\standins\\back_0.bmp", "FRONTEND\\standins\\back_1.bmp",
                        kStandInBackX, kStandInButtonY, back));
}
