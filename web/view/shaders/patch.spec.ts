import {
  LineBasicMaterial,
  MeshLambertMaterial,
  ShaderLib,
  type WebGLProgramParametersWithUniforms,
} from 'three';

import { blockMaterial, gridMaterial, groundMaterial } from '../meshes/materials';
import { baseUniforms, setBaseColors } from './base';
import { heightFogUniforms, setHeightFog, withHeightFog } from './height-fog';
import { withInstanceColors } from './instances';
import { inject } from './patch';
import { plainWaterMaterialFor, waterMaterialFor, waterUniforms } from './water';

/** Runs a material's patches on its stock shader, as three does before compiling. */
function compiled(
  material: MeshLambertMaterial | LineBasicMaterial | ReturnType<typeof waterMaterialFor>,
) {
  const lib =
    material.type === 'MeshStandardMaterial'
      ? ShaderLib.standard
      : material.type === 'LineBasicMaterial'
        ? ShaderLib.basic
        : ShaderLib.lambert;
  const shader = {
    vertexShader: lib.vertexShader,
    fragmentShader: lib.fragmentShader,
    uniforms: {},
  } as unknown as WebGLProgramParametersWithUniforms;
  material.onBeforeCompile(shader, undefined as never);
  return shader;
}

describe('material patches', () => {
  it.each([
    ['block', () => blockMaterial(), 'vqz-height-fog+vqz-instances'],
    ['ground', () => groundMaterial(), 'vqz-base-plane'],
    ['water', () => waterMaterialFor(), 'vqz-water'],
    ['plain water', () => plainWaterMaterialFor(), 'vqz-water-plain'],
    ['grid', () => gridMaterial(), 'vqz-height-fog'],
  ] as const)('should key the %s program and replace what it patches', (_, make, key) => {
    const material = make();
    expect(material.customProgramCacheKey()).toBe(key);
    const shader = compiled(material);
    expect(shader.fragmentShader).not.toContain('#include <fog_fragment>');
    expect(shader.vertexShader).toContain('vHeightFogPos = (modelMatrix * vqzWorld).xyz;');
    expect(shader.uniforms['heightFogDensity']).toBe(heightFogUniforms.heightFogDensity);
    expect((material as { fog?: boolean }).fog).toBe(false);
  });

  it('should give the patched shaders the very shared uniform objects', () => {
    const water = compiled(waterMaterialFor());
    expect(water.uniforms['waterTime']).toBe(waterUniforms.waterTime);
    expect(water.uniforms['baseBackdrop']).toBe(baseUniforms.baseBackdrop);
    expect(water.fragmentShader).not.toContain('#include <normal_fragment_maps>');
    const block = compiled(blockMaterial());
    expect(block.vertexShader).not.toContain('#include <color_vertex>');
    expect(block.fragmentShader).toContain('techDot(vFaceUv)');
  });

  it('should name the material when a chunk is missing', () => {
    const shader = {
      vertexShader: 'void main() {}',
      fragmentShader: 'void main() {}',
      uniforms: {},
    } as unknown as WebGLProgramParametersWithUniforms;
    expect(() => inject(shader, 'fragment', 'fog_fragment', 'replace', '', 'ground')).toThrowError(
      'ground: the fragment shader has no #include <fog_fragment> to patch',
    );
    const material = withInstanceColors(withHeightFog(new MeshLambertMaterial({ name: 'odd' })));
    expect(() => material.onBeforeCompile(shader, undefined as never)).toThrowError(/^odd: /);
  });

  it('should store the fog colour in sRGB and keep it when none is given', () => {
    setHeightFog(0.08, [0.5, 0.5, 0.5]);
    expect(heightFogUniforms.heightFogColor.value.r).toBeCloseTo(0.735357, 5);
    setHeightFog(0, null);
    expect(heightFogUniforms.heightFogDensity.value).toBe(0);
    expect(heightFogUniforms.heightFogColor.value.g).toBeCloseTo(0.735357, 5);
  });

  it('should take the backdrop unconverted and the grid colour as sRGB', () => {
    setBaseColors('#f0f4f9', '#1f1f1f', 0.2);
    expect(baseUniforms.baseBackdrop.value.r).toBeCloseTo(240 / 255, 6);
    expect(baseUniforms.baseGridColor.value.r).toBeCloseTo(0.013702, 5);
    expect(baseUniforms.baseGridAlpha.value).toBe(0.2);
    setBaseColors('#ffffff', '#000000', 0.16);
  });
});
