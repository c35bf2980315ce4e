#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The front end's pictures outside the menus, drawn from the demo
// helicopter's meshes by the software rasterizer: "Frontend\heli.flc" (the
// helicopter turning, for the helicopter-information page), "Intro.bmp"
// (8-bit with its palette) and "Outro.bmp" (24-bit), 640 x 480 with
// near-black where dark is meant, since pure black is transparent.
// Deterministic.
bool GenerateDemoIntroPictures(const std::string& dir, std::string& error);

// The animation's size and frame count.
constexpr int kHeliAnimationWidth = 320, kHeliAnimationHeight = 300;
constexpr int kHeliAnimationFrames = 64;

// The animation's frames as colour indices with their palette, for tests.
void BuildHeliAnimation(std::vector<std::vector<uint8_t>>& frames, std::vector<uint32_t>& palette);
// Draws the helicopter over an 0x00RRGGBB picture, its centre at (x, y).
void DrawDemoHelicopter(std::vector<uint32_t>& rgb, int width, int height, double yaw,
                        double rotor, double focal, double x, double y);
// The whole FLC file.
std::string BuildHeliFlc();
